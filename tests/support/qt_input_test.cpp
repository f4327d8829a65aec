// The input helpers deliver through the application's event filters.
#include "support/qt_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <vector>

namespace {

class Recorder : public QObject {
public:
    std::vector<std::pair<QEvent::Type, Qt::MouseButtons>> seen;
    // This filter is installed on the application, so it sees events for other objects too;
    // checking the type first makes the cast to QMouseEvent valid.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
            event->type() == QEvent::MouseButtonRelease)
            seen.emplace_back(event->type(), static_cast<QMouseEvent*>(event)->buttons());
        // False lets the event travel on to its receiver.
        return false;
    }
};

} // namespace

TEST(QtInput, DragPassesApplicationFiltersWithTheButtonHeld)
{
    QWidget widget;
    Recorder recorder;
    qApp->installEventFilter(&recorder);
    testing_support::sendMouseDrag(&widget, {0, 0}, {10, 0}, 2);
    qApp->removeEventFilter(&recorder);

    // With 2 steps the drag gives one press, two moves and one release, hence 4.
    ASSERT_EQ(recorder.seen.size(), 4u);
    EXPECT_EQ(recorder.seen[0].first, QEvent::MouseButtonPress);
    EXPECT_EQ(recorder.seen[1].first, QEvent::MouseMove);
    EXPECT_EQ(recorder.seen[1].second, Qt::LeftButton);
    EXPECT_EQ(recorder.seen[3].first, QEvent::MouseButtonRelease);
    // buttons() holds the state after the event, so a release of the one held button reports none.
    EXPECT_EQ(recorder.seen[3].second, Qt::NoButton);
}

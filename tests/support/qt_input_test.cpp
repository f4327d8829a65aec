// The input helpers deliver through the window system's entry, the
// application's event filters and whatever covers the point they aim at.
#include "support/qt_input.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <vector>

namespace {

// What the application's filters see on their way to `watched`.
class Recorder : public QObject {
public:
    explicit Recorder(QObject* watched)
        : watched(watched) {}
    QObject* watched;
    std::vector<std::pair<QEvent::Type, Qt::MouseButtons>> seen;
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (receiver == watched &&
            (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
             event->type() == QEvent::MouseButtonRelease))
            seen.emplace_back(event->type(), static_cast<QMouseEvent*>(event)->buttons());
        return false;
    }
};

// Counts the presses and wheel steps that reach a widget or a window.
template <typename Base>
class Counting : public Base {
public:
    using Base::Base;
    int presses = 0;
    int wheels = 0;
    QPoint lastPress;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        lastPress = event->position().toPoint();
    }
    void wheelEvent(QWheelEvent*) override { ++wheels; }
};
using PointerCounter = Counting<QWidget>;

bool showAndWait(QWidget& widget) {
    widget.show();
    return testing_support::waitUntil(
        [&] { return widget.windowHandle() && widget.windowHandle()->isExposed(); });
}

} // namespace

TEST(QtInput, DragPassesApplicationFiltersWithTheButtonHeld) {
    QWidget widget;
    widget.resize(40, 40);
    ASSERT_TRUE(showAndWait(widget));
    Recorder recorder(&widget);
    qApp->installEventFilter(&recorder);
    testing_support::sendMouseDrag(&widget, {0, 0}, {10, 0}, 2);
    qApp->removeEventFilter(&recorder);

    // Qt moves the pointer to where a press happens before the press, as it
    // does when a real pointer jumps; the drag starts at the press.
    auto atWidget = recorder.seen;
    while (!atWidget.empty() && atWidget.front().first == QEvent::MouseMove &&
           atWidget.front().second == Qt::NoButton)
        atWidget.erase(atWidget.begin());
    ASSERT_EQ(atWidget.size(), 4u);
    EXPECT_EQ(atWidget[0].first, QEvent::MouseButtonPress);
    EXPECT_EQ(atWidget[1].first, QEvent::MouseMove);
    EXPECT_EQ(atWidget[1].second, Qt::LeftButton);
    EXPECT_EQ(atWidget[3].first, QEvent::MouseButtonRelease);
    EXPECT_EQ(atWidget[3].second, Qt::NoButton);
}

// What a person's mouse does: a click or a wheel step at a point of the view
// reaches whatever covers that point, and the view only where it is uncovered.
TEST(QtInput, PointerInputReachesTheWidgetThatCoversThePoint) {
    PointerCounter window;
    window.resize(200, 100);
    PointerCounter* view = new PointerCounter(&window);
    view->setGeometry(0, 0, 200, 100);
    PointerCounter* overlay = new PointerCounter(&window);
    overlay->setGeometry(150, 0, 50, 100);
    ASSERT_TRUE(showAndWait(window));

    testing_support::sendMousePress(view, {160, 50});
    testing_support::sendMouseRelease(view, {160, 50});
    testing_support::sendWheel(view, {160, 50}, 120);
    EXPECT_EQ(overlay->presses, 1);
    EXPECT_EQ(overlay->lastPress, QPoint(10, 50));
    EXPECT_EQ(overlay->wheels, 1);
    EXPECT_EQ(view->presses, 0);
    EXPECT_EQ(view->wheels, 0);

    testing_support::sendMousePress(view, {20, 50});
    testing_support::sendMouseRelease(view, {20, 50});
    testing_support::sendWheel(view, {20, 50}, 120);
    EXPECT_EQ(view->presses, 1);
    EXPECT_EQ(view->lastPress, QPoint(20, 50));
    EXPECT_EQ(view->wheels, 1);
    EXPECT_EQ(overlay->presses, 1);
}

// A native window embedded in a widget (the 3D views) gets the events at its
// points, in its own coordinates, as the X server would send them.
TEST(QtInput, PointerInputAtAnEmbeddedWindowReachesThatWindow) {
    PointerCounter window;
    window.resize(200, 100);
    auto* embedded = new Counting<QWindow>;
    QWidget* container = QWidget::createWindowContainer(embedded, &window);
    container->setGeometry(100, 0, 100, 100);
    ASSERT_TRUE(showAndWait(window));
    ASSERT_TRUE(testing_support::waitUntil([&] { return embedded->isExposed(); }));

    testing_support::sendMousePress(&window, {130, 40});
    testing_support::sendMouseRelease(&window, {130, 40});
    testing_support::sendWheel(&window, {130, 40}, -120);
    EXPECT_EQ(embedded->presses, 1);
    EXPECT_EQ(embedded->lastPress, QPoint(30, 40));
    EXPECT_EQ(embedded->wheels, 1);
    EXPECT_EQ(window.presses, 0);
    EXPECT_EQ(window.wheels, 0);
}

#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>

class QWindow;

// Follows where a window's rows lie on the screen: the screen row of its top
// row and its height, in device pixels. Row-interleaved output needs them to
// alternate the eyes by screen row: a window moved by one row must keep the
// left eye on the even rows of the screen. It notices the window moving inside
// its parent (a window embedded in a main window) and every ancestor window
// moving on the screen. A child of the window it follows.
class WindowScreenRows : public QObject {
public:
    using Callback = std::function<void(int screenRowOfTop, int height)>;

    WindowScreenRows(QWindow* window, Callback changed);
    ~WindowScreenRows() override;

    // Reads the position now and reports it if it changed.
    void update();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void followAncestors();

    QPointer<QWindow> m_window;
    Callback m_changed;
    QList<QMetaObject::Connection> m_ancestorConnections;
    int m_screenRowOfTop = 0;
    int m_height = -1;
};

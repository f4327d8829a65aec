#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>

class QWindow;

// Follows where a window's rows and columns lie on the screen: the screen row
// of its top row, its height and the screen column of its left column, in
// device pixels. Interleaved and checkerboard outputs need them to alternate
// the eyes by screen row or column: a window moved by one pixel must keep the
// left eye on the even rows (columns) of the screen. It notices the window moving inside
// its parent (a window embedded in a main window) and every ancestor window
// moving on the screen. A child of the window it follows.
class WindowScreenRows : public QObject {
public:
    using Callback = std::function<void(int screenRowOfTop, int height, int screenColumnOfLeft)>;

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
    int m_screenColumnOfLeft = 0;
};

/*
 * Reports a window's top row, height and left column in device pixels through a callback when one
 * of them changes. The triggers are an event filter on the window itself and the position signals
 * of its ancestors, which are connected afresh when it is shown, exposed or given another parent.
 * Both lead to update(), which compares with the last reported values.
 */
#include "common/window_screen_rows.h"

#include <QEvent>
#include <QWindow>
#include <cmath>

WindowScreenRows::WindowScreenRows(QWindow* window, Callback changed)
    : QObject(window)
    , m_window(window)
    , m_changed(std::move(changed)) {
    window->installEventFilter(this);
    followAncestors();
    // The stored height starts at -1 and a measured one is at least 1, so this call reports: the
    // callback already runs during construction.
    update();
}

WindowScreenRows::~WindowScreenRows() {
    for (const QMetaObject::Connection& connection : m_ancestorConnections)
        disconnect(connection);
}

void WindowScreenRows::followAncestors() {
    // Dropped first, so an ancestor is not connected twice.
    for (const QMetaObject::Connection& connection : m_ancestorConnections)
        disconnect(connection);
    m_ancestorConnections.clear();
    for (QWindow* ancestor = m_window ? m_window->parent() : nullptr; ancestor;
         ancestor = ancestor->parent()) {
        m_ancestorConnections.append(connect(ancestor, &QWindow::yChanged, this, &WindowScreenRows::update));
        m_ancestorConnections.append(connect(ancestor, &QWindow::xChanged, this, &WindowScreenRows::update));
    }
}

void WindowScreenRows::update() {
    if (!m_window)
        return;
    const qreal ratio = m_window->devicePixelRatio();
    // Only a window with a native handle can be asked where it is on the screen.
    const QPoint origin = m_window->handle() ? m_window->mapToGlobal(QPoint(0, 0)) : m_window->position();
    // At a ratio of 1.5 an origin of 101 gives 151.5, rounded to row 152.
    const int top = int(std::lround(origin.y() * ratio));
    const int left = int(std::lround(origin.x() * ratio));
    const int height = std::max(1, int(std::lround(m_window->height() * ratio)));
    if (top == m_screenRowOfTop && height == m_height && left == m_screenColumnOfLeft)
        return;
    m_screenRowOfTop = top;
    m_height = height;
    m_screenColumnOfLeft = left;
    m_changed(top, height, left);
}

bool WindowScreenRows::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Expose:
    case QEvent::Show:
        // The main window embeds the view after it was made: its ancestors
        // are known by the time it is shown.
        followAncestors();
        update();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        update();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

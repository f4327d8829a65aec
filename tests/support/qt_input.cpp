#include "support/qt_input.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace testing_support {

namespace {

// Where the window system would deliver a pointer event aimed at `pos` of `target`:
// the deepest visible native window under that point of the screen, and the point
// in that window's coordinates. Null when the target is not on screen.
struct WindowPoint {
    QWindow* window = nullptr;
    QPointF local;
    QPointF global;
};

QWindow* deepestWindowAt(QWindow* window, QPoint global) {
    // Later children are stacked above earlier ones.
    const QObjectList& children = window->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* child = qobject_cast<QWindow*>(*it);
        if (child && child->isVisible() &&
            QRect(QPoint(0, 0), child->size()).contains(child->mapFromGlobal(global)))
            return deepestWindowAt(child, global);
    }
    return window;
}

WindowPoint windowPointFor(QObject* target, QPoint pos) {
    QWindow* topLevel = nullptr;
    QPointF global;
    if (auto* widget = qobject_cast<QWidget*>(target)) {
        topLevel = widget->window()->windowHandle();
        global = widget->mapToGlobal(QPointF(pos));
    } else if (auto* window = qobject_cast<QWindow*>(target)) {
        topLevel = window;
        while (topLevel->parent())
            topLevel = topLevel->parent();
        global = window->mapToGlobal(QPointF(pos));
    }
    if (!topLevel || !topLevel->isVisible()) {
        ADD_FAILURE() << "pointer input needs its target's window on screen";
        return {};
    }
    QWindow* window = deepestWindowAt(topLevel, global.toPoint());
    return {window, window->mapFromGlobal(global), global};
}

// Each press is far enough after the one before that no two make a double click,
// as with a person who clicks once and then again.
ulong nextTimestamp(bool press) {
    static ulong timestamp = 1;
    timestamp += press ? ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval()) + 1 : 1;
    return timestamp;
}

void sendMouse(QObject* target, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    const WindowPoint point = windowPointFor(target, pos);
    if (!point.window)
        return;
    qt_handleMouseEvent(point.window, point.local, point.global, buttons, button, type, modifiers,
                        int(nextTimestamp(type == QEvent::MouseButtonPress)));
}

} // namespace

void sendMousePress(QObject* target, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    sendMouse(target, QEvent::MouseButtonPress, pos, button, button, modifiers);
}

void sendMouseRelease(QObject* target, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    sendMouse(target, QEvent::MouseButtonRelease, pos, button, Qt::NoButton, modifiers);
}

void sendMouseMove(QObject* target, QPoint pos, Qt::MouseButtons buttons) {
    sendMouse(target, QEvent::MouseMove, pos, Qt::NoButton, buttons, Qt::NoModifier);
}

void sendMouseDrag(QObject* target, QPoint from, QPoint to, int steps, Qt::MouseButton button) {
    sendMousePress(target, from, button);
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        sendMouseMove(target, p, button);
    }
    sendMouseRelease(target, to, button);
}

void sendWheel(QObject* target, QPoint pos, int angleDeltaY) {
    const WindowPoint point = windowPointFor(target, pos);
    if (!point.window)
        return;
    // Qt offers tests no wheel through the window system's interface; the window
    // under the pointer gets the step instead, and a widget window passes it on to
    // the widget at the point, as it does with a real wheel.
    QWheelEvent event(point.local, point.global, QPoint(), QPoint(0, angleDeltaY), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(point.window, &event);
}

void sendKeyClick(QWidget* topLevel, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWindow* window = topLevel->window()->windowHandle();
    QWindow* focus = QGuiApplication::focusWindow();
    if (focus && window && (focus == window || window->isAncestorOf(focus)))
        window = focus;
    QTest::keyClick(window, key, modifiers);
}

void processEventsFor(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

} // namespace testing_support

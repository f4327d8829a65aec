/*
 * Builds mouse, wheel and key input and delivers it to a widget or window as if a user had made
 * it. The mouse functions all end in sendMouse, which adds the screen position, and a drag is put
 * together from the press, move and release functions.
 */
#include "support/qt_input.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace testing_support {

namespace {

// Any other kind of object has no place on the screen, so its position is passed on unchanged.
QPointF globalFor(QObject* target, QPoint pos)
{
    if (auto* widget = qobject_cast<QWidget*>(target))
        return widget->mapToGlobal(QPointF(pos));
    if (auto* window = qobject_cast<QWindow*>(target))
        return window->mapToGlobal(QPointF(pos));
    return QPointF(pos);
}

void sendMouse(QObject* target, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(type, QPointF(pos), QPointF(pos), globalFor(target, pos), button, buttons, modifiers);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

void sendMousePress(QObject* target, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    sendMouse(target, QEvent::MouseButtonPress, pos, button, button, modifiers);
}

void sendMouseRelease(QObject* target, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // Qt reports the buttons held after the event, so the released one is no longer among them.
    sendMouse(target, QEvent::MouseButtonRelease, pos, button, Qt::NoButton, modifiers);
}

void sendMouseMove(QObject* target, QPoint pos, Qt::MouseButtons buttons)
{
    sendMouse(target, QEvent::MouseMove, pos, Qt::NoButton, buttons, Qt::NoModifier);
}

void sendMouseDrag(QObject* target, QPoint from, QPoint to, int steps, Qt::MouseButton button)
{
    sendMousePress(target, from, button);
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on `to`: from 0 to 10 in 4
        // steps gives 3, 5, 8, 10. With no steps the drag is a press and a release.
        const QPoint p = from + (to - from) * i / steps;
        sendMouseMove(target, p, button);
    }
    sendMouseRelease(target, to, button);
}

void sendWheel(QObject* target, QPoint pos, int angleDeltaY)
{
    QWheelEvent event(QPointF(pos), globalFor(target, pos), QPoint(), QPoint(0, angleDeltaY), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
}

void sendKeyClick(QWidget* topLevel, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWindow* window = topLevel->window()->windowHandle();
    QWindow* focus = QGuiApplication::focusWindow();
    // A focus window that belongs to another top-level window is passed over.
    if (focus && window && (focus == window || window->isAncestorOf(focus)))
        window = focus;
    QTest::keyClick(window, key, modifiers);
}

void processEventsFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns at once when nothing is waiting; the pause keeps the loop from
        // spinning.
        QThread::msleep(2);
    }
}

} // namespace testing_support

#pragma once

// Synthetic input for widget and window tests, entering where the window
// system's input enters: a mouse or wheel event aimed at a point of a widget or
// window goes to the deepest native window on screen at that point, and Qt
// hands it on from there to whatever is at that point (an overlay covering the
// target gets it, as it would from a real mouse), through the application's
// event filters and mouse grabs. Each event is handled before the call returns.
// The target's window must be shown.

#include <QPoint>
#include <Qt>

class QObject;
class QWidget;

namespace testing_support {

void sendMousePress(QObject* target, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void sendMouseRelease(QObject* target, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A move with `buttons` held.
void sendMouseMove(QObject* target, QPoint pos, Qt::MouseButtons buttons = Qt::LeftButton);
// Press at `from`, move in `steps` equal steps to `to`, release at `to`.
void sendMouseDrag(QObject* target, QPoint from, QPoint to, int steps = 1,
                   Qt::MouseButton button = Qt::LeftButton);
// A vertical wheel step; 120 is one standard notch.
void sendWheel(QObject* target, QPoint pos, int angleDeltaY);
// A key press and release the way the window system delivers them: to the window
// that has the keyboard focus when it is `topLevel`'s window or one embedded in it
// (the 3D view), otherwise to `topLevel`'s own window handle. From there Qt hands
// the key to the focused widget and on to its parents, passing the application's
// event filters at every delivery, as with a real keyboard.
void sendKeyClick(QWidget* topLevel, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Runs the event loop until `condition` holds or `timeoutMs` passes; returns the condition.
template <typename Condition>
bool waitUntil(Condition condition, int timeoutMs = 5000);

void processEventsFor(int ms);

} // namespace testing_support

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace testing_support {

template <typename Condition>
bool waitUntil(Condition condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

} // namespace testing_support

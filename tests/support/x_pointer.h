#pragma once

// The real mouse pointer, moved and pressed through the X server's XTEST
// extension (with xdotool): the events reach the program the way a user's
// do, from the window system, whichever window is under the pointer.

#include <QPoint>
#include <functional>

namespace testing_support {

// Each returns once the X server has done it; false when xdotool failed.
// Positions are global (screen) pixels.
bool movePointer(QPoint global);
bool pressPointer(); // the left button
bool releasePointer();
// Press at `from`, move in `steps` equal steps to `to`, release there. The
// event loop runs until Qt has seen the press and, after each step, until
// `moveSeen` holds for the new global position: Qt merges motion events that
// queue up, and a drag needs its steps one by one.
bool dragPointer(QPoint from, QPoint to, int steps, const std::function<bool(QPoint)>& moveSeen);

} // namespace testing_support

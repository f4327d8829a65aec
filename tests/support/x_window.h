#pragma once

// Top-level windows closed the way a window manager closes them when the
// user clicks the close button: a WM_DELETE_WINDOW message sent through the
// X server, which the program receives like any other.

#include <QWindow>

namespace testing_support {

// False when the X server could not be reached or the message not sent.
bool closeThroughWindowManager(WId window);

} // namespace testing_support

#pragma once

// Runs a navigation library that waits on a descriptor on the GUI thread: a
// socket notifier calls NlDispatch when the descriptor is readable, a timer
// when the library asked to be called back (for example to look for its
// daemon again). A library without these entries needs no pump.

#include "common/spacemouse/navlib_interface.h"

#include <QTimer>
#include <memory>

class QSocketNotifier;

namespace TDx::SpaceMouse::Navigation3D {

class NavlibPump {
public:
    explicit NavlibPump(NlHandle handle);
    ~NavlibPump();
    NavlibPump(const NavlibPump&) = delete;
    NavlibPump& operator=(const NavlibPump&) = delete;

    // False when the library has no descriptor to offer.
    bool isActive() const { return active; }

private:
    void dispatch();
    void watch();

    NlHandle handle;
    bool active = false;
    bool dispatching = false;
    int descriptor = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    QTimer timer;
};

// Sends the library's messages to the SpaceMouse logging category.
void forwardLibraryLog(int level, const char* message);

} // namespace TDx::SpaceMouse::Navigation3D

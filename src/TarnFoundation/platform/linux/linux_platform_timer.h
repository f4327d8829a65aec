#pragma once

#include "TarnBindings/connection_handle.h"
#include "TarnFoundation/platform/abstract_platform_timer.h"

namespace TarnFoundation {

class LinuxPlatformEventLoop;
class Timer;

// Follows a framework Timer: arms the loop's timer while it runs (again under
// the same id when the interval changes), disarms it when it stops.
class LinuxPlatformTimer : public AbstractPlatformTimer {
public:
    LinuxPlatformTimer(LinuxPlatformEventLoop* loop, Timer* timer);
    ~LinuxPlatformTimer() override;

    LinuxPlatformTimer(const LinuxPlatformTimer&) = delete;
    LinuxPlatformTimer& operator=(const LinuxPlatformTimer&) = delete;

    // 0 while not armed.
    int timerId() const noexcept { return m_timerId; }

    // Called by the loop on expiry.
    void fire();
    // Called by a loop that goes away before this timer.
    void detach() noexcept;

private:
    void update();

    LinuxPlatformEventLoop* m_loop;
    Timer* m_timer;
    int m_timerId = 0;
    TarnBindings::ConnectionHandle m_runningHandle;
    TarnBindings::ConnectionHandle m_intervalHandle;
};

} // namespace TarnFoundation

#pragma once

#include "TarnFoundation/platform/abstract_platform_event_loop.h"

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace spdlog {
class logger;
}

namespace TarnFoundation {

class LinuxPlatformTimer;

// The event loop over poll(): an eventfd serves as the wake-up signal, socket
// notifiers add their descriptors, and timers shorten the poll timeout to
// their next expiry. Like a native message loop it dispatches at most one
// platform event (a socket readiness or a timer expiry) per waitForEvents.
class LinuxPlatformEventLoop : public AbstractPlatformEventLoop {
public:
    static constexpr const char* kLoggerName = "linux";

    using Clock = std::chrono::steady_clock;
    // Where the loop reads the time and how it polls; tests put a clock of
    // their own here, or count the waits.
    using NowFunction = std::function<Clock::time_point()>;
    using PollFunction = std::function<int(pollfd* fds, nfds_t count, int timeoutMs)>;

    // Empty functions stand for the steady clock and poll().
    explicit LinuxPlatformEventLoop(NowFunction now = {}, PollFunction poll = {});
    ~LinuxPlatformEventLoop() override;

    LinuxPlatformEventLoop(const LinuxPlatformEventLoop&) = delete;
    LinuxPlatformEventLoop& operator=(const LinuxPlatformEventLoop&) = delete;

    void waitForEvents(int timeoutMs) override;
    void wakeUp() override;
    bool registerNotifier(SocketNotifier* notifier) override;
    bool unregisterNotifier(SocketNotifier* notifier) override;
    std::unique_ptr<AbstractPlatformTimer> createPlatformTimer(Timer* timer) override;

    // Used by the platform timers.
    int armTimer(LinuxPlatformTimer* timer, int timerId, std::chrono::milliseconds interval);
    void killTimer(int timerId);
    void forgetTimer(LinuxPlatformTimer* timer);

private:
    struct ArmedTimer {
        LinuxPlatformTimer* timer;
        std::chrono::milliseconds interval;
        Clock::time_point deadline;
    };
    // Read, write and exception slots of one socket.
    using NotifierSlots = std::array<SocketNotifier*, 3>;

    bool dispatchExpiredTimer();
    // Polls the notifiers' sockets (and the wake-up descriptor if asked);
    // true when it served a wake-up or dispatched one readiness.
    bool pollAndDispatchSocket(bool withWakeUp, int timeoutMs);
    void deliverToNotifier(SocketNotifier* notifier, int socket);
    int pollTimeout(int timeoutMs) const;
    void clearWakeUp();

    NowFunction m_now;
    PollFunction m_poll;
    std::shared_ptr<spdlog::logger> m_logger;
    int m_wakeUpFd = -1;
    std::unordered_map<int, NotifierSlots> m_notifiers;
    std::unordered_map<int, ArmedTimer> m_timers;
    std::unordered_set<LinuxPlatformTimer*> m_platformTimers;
    std::vector<pollfd> m_pollFds;
    int m_lastTimerId = 0;
    // Where the next search for a ready socket starts, so that one busy
    // socket cannot starve the others.
    std::size_t m_socketCursor = 0;
    // Timers and sockets take turns when both have something pending, so a
    // timer that is always due cannot starve the sockets.
    bool m_timerServedLast = false;
};

} // namespace TarnFoundation

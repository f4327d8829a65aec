#pragma once

#include <memory>

namespace TarnFoundation {

class AbstractPlatformTimer;
class Postman;
class SocketNotifier;
class Timer;

// The operating system's side of the application loop: waiting, waking up,
// socket readiness and timers.
class AbstractPlatformEventLoop {
public:
    virtual ~AbstractPlatformEventLoop() = default;

    // Waits at most `timeoutMs` milliseconds (negative: without limit) and
    // dispatches at most one platform event. Returns early when woken up.
    virtual void waitForEvents(int timeoutMs) = 0;
    // Ends a wait in progress, or the next one. Callable from any thread.
    virtual void wakeUp() = 0;
    virtual bool registerNotifier(SocketNotifier* notifier) = 0;
    virtual bool unregisterNotifier(SocketNotifier* notifier) = 0;
    virtual std::unique_ptr<AbstractPlatformTimer> createPlatformTimer(Timer* timer) = 0;

    void setPostman(Postman* postman) noexcept { m_postman = postman; }
    Postman* postman() const noexcept { return m_postman; }

private:
    Postman* m_postman = nullptr;
};

} // namespace TarnFoundation

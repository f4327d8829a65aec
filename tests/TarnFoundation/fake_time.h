#pragma once

#include "TarnFoundation/platform/abstract_platform_integration.h"
#include "TarnFoundation/platform/linux/linux_platform_event_loop.h"

#include <chrono>
#include <functional>
#include <memory>
#include <poll.h>
#include <vector>

// Time for the Linux event loop that moves only when told, and a poll() that
// never sleeps: descriptors are looked at without waiting, and a wait that
// finds nothing ready counts as an idle wait and moves the clock on by its
// timeout instead (a wait without limit leaves the clock where it is). So
// timer tests run without waiting on the wall clock, and a loop that spins
// shows in the counts.
class FakeTime {
public:
    using Clock = TarnFoundation::LinuxPlatformEventLoop::Clock;

    void advance(Clock::duration step) { m_now += step; }
    Clock::time_point now() const { return m_now; }

    int polls() const { return m_polls; }
    int idleWaits() const { return m_idleWaits; }
    // The timeout of every poll so far, in order.
    const std::vector<int>& timeouts() const { return m_timeouts; }

    // Called at every idle wait, after the clock moved.
    void onIdleWait(std::function<void()> callback) { m_onIdleWait = std::move(callback); }

    std::unique_ptr<TarnFoundation::LinuxPlatformEventLoop> makeLoop() {
        return std::make_unique<TarnFoundation::LinuxPlatformEventLoop>(
            [this] { return m_now; },
            [this](pollfd* fds, nfds_t count, int timeoutMs) { return poll(fds, count, timeoutMs); });
    }

    // For a CoreApplication whose loop runs on this time.
    std::unique_ptr<TarnFoundation::AbstractPlatformIntegration> makeIntegration() {
        class Integration : public TarnFoundation::AbstractPlatformIntegration {
        public:
            explicit Integration(FakeTime& time)
                : m_time(time) {}
            std::unique_ptr<TarnFoundation::AbstractPlatformEventLoop> createPlatformEventLoop() override {
                return m_time.makeLoop();
            }

        private:
            FakeTime& m_time;
        };
        return std::make_unique<Integration>(*this);
    }

private:
    int poll(pollfd* fds, nfds_t count, int timeoutMs) {
        ++m_polls;
        m_timeouts.push_back(timeoutMs);
        const int ready = ::poll(fds, count, 0);
        if (ready == 0 && timeoutMs != 0) {
            ++m_idleWaits;
            if (timeoutMs > 0) {
                m_now += std::chrono::milliseconds(timeoutMs);
            }
            if (m_onIdleWait) {
                m_onIdleWait();
            }
        }
        return ready;
    }

    // Far from the clock's epoch, like a real steady clock.
    Clock::time_point m_now = Clock::time_point(std::chrono::hours(1000));
    int m_polls = 0;
    int m_idleWaits = 0;
    std::vector<int> m_timeouts;
    std::function<void()> m_onIdleWait;
};

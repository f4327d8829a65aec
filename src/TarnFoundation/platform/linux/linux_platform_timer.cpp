/*
 * Keeps one entry in the event loop in step with a framework timer. A change of `running` or
 * `interval` leads to update(), which arms or kills the entry, and the loop calls fire() on expiry
 * to emit `timeout`. Either side may go first: the destructor withdraws from the loop, while
 * detach() cuts the link so that nothing here calls a loop that is gone.
 */
#include "TarnFoundation/platform/linux/linux_platform_timer.h"

#include "TarnFoundation/platform/linux/linux_platform_event_loop.h"
#include "TarnFoundation/timer.h"

#include <algorithm>
#include <chrono>

namespace TarnFoundation {

LinuxPlatformTimer::LinuxPlatformTimer(LinuxPlatformEventLoop* loop, Timer* timer)
    : m_loop(loop)
    , m_timer(timer) {
    m_runningHandle = timer->running.valueChanged.connect([this](const bool&) { update(); });
    m_intervalHandle =
        timer->interval.valueChanged.connect([this](const std::chrono::microseconds&) { update(); });
    // The timer may already be running, and no change signal would tell of that.
    update();
}

LinuxPlatformTimer::~LinuxPlatformTimer() {
    m_runningHandle.disconnect();
    m_intervalHandle.disconnect();
    if (m_loop) {
        if (m_timerId != 0) {
            m_loop->killTimer(m_timerId);
        }
        m_loop->forgetTimer(this);
    }
}

void LinuxPlatformTimer::fire() {
    m_timer->timeout.emit();
}

void LinuxPlatformTimer::detach() noexcept {
    m_loop = nullptr;
    m_timerId = 0;
}

void LinuxPlatformTimer::update() {
    if (!m_loop) {
        return;
    }
    if (m_timer->running.get()) {
        // The loop counts whole milliseconds. A part of one rounds up: a
        // timer asked for 0.5 ms must not become one that is always due.
        const auto interval = std::chrono::ceil<std::chrono::milliseconds>(
            std::max(m_timer->interval.get(), std::chrono::microseconds::zero()));
        // Arming again under the same id also restarts the wait: the next expiry is a full
        // interval from now.
        m_timerId = m_loop->armTimer(this, m_timerId, interval);
    } else if (m_timerId != 0) {
        m_loop->killTimer(m_timerId);
        m_timerId = 0;
    }
}

} // namespace TarnFoundation

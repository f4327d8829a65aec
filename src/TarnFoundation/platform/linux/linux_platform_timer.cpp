/*
 * Mirrors a Timer's running state and interval into the event loop through signal connections, and
 * emits its timeout when the loop reports an expiry.
 */
#include "TarnFoundation/platform/linux/linux_platform_timer.h"

#include "TarnFoundation/platform/linux/linux_platform_event_loop.h"
#include "TarnFoundation/timer.h"

#include <chrono>

namespace TarnFoundation {

LinuxPlatformTimer::LinuxPlatformTimer(LinuxPlatformEventLoop* loop, Timer* timer)
    : m_loop(loop)
    , m_timer(timer) {
    m_runningHandle = timer->running.valueChanged.connect([this](const bool&) { update(); });
    m_intervalHandle =
        timer->interval.valueChanged.connect([this](const std::chrono::microseconds&) { update(); });
    // A timer already running sends no change signal, so its state is picked up here.
    update();
}

LinuxPlatformTimer::~LinuxPlatformTimer() {
    // Disconnected first, so that no later change calls update() on a destroyed object.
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
    // A timeout handler may destroy this object, so nothing may follow the emit.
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
        // The platform counts whole milliseconds.
        const auto interval = std::chrono::duration_cast<std::chrono::milliseconds>(m_timer->interval.get());
        // The cast truncates: 2500 microseconds arm 2 ms.
        m_timerId = m_loop->armTimer(this, m_timerId, interval);
    } else if (m_timerId != 0) {
        m_loop->killTimer(m_timerId);
        m_timerId = 0;
    }
}

} // namespace TarnFoundation

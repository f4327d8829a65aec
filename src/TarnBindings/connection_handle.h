#pragma once

#include "TarnBindings/signal_impl_base.h"

#include <cstdint>
#include <memory>

namespace TarnBindings {

// Names one connection of one signal. A plain value: copies name the same
// connection and destroying a handle leaves the connection in place. The
// signal is held weakly, so a handle may safely outlive it.
class ConnectionHandle {
public:
    ConnectionHandle() = default;
    ConnectionHandle(std::weak_ptr<Private::SignalImplBase> signal, std::uint64_t id) noexcept
        : m_signal(std::move(signal))
        , m_id(id) {}

    // Safe to repeat and safe after the signal is gone.
    void disconnect() {
        if (auto signal = m_signal.lock()) {
            if (signal->isConnectionActive(m_id)) {
                signal->disconnect(m_id);
            }
        }
        m_signal.reset();
    }

    bool isActive() const noexcept {
        const auto signal = m_signal.lock();
        return signal && signal->isConnectionActive(m_id);
    }

    std::uint64_t id() const noexcept { return m_id; }

private:
    std::weak_ptr<Private::SignalImplBase> m_signal;
    std::uint64_t m_id = 0;
};

} // namespace TarnBindings

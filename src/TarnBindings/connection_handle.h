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

    // Whether this handle was made by the signal whose implementation is
    // `signal`. A default-constructed handle, a disconnected one and one of
    // another signal belong to none; ids alone cannot tell them apart, since
    // every signal numbers its connections from 0.
    template <typename Impl>
    bool belongsTo(const std::shared_ptr<Impl>& signal) const noexcept {
        return signal && !m_signal.owner_before(signal) && !signal.owner_before(m_signal);
    }

private:
    std::weak_ptr<Private::SignalImplBase> m_signal;
    std::uint64_t m_id = 0;
};

} // namespace TarnBindings

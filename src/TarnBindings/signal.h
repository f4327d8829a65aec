#pragma once

#include "TarnBindings/connection_handle.h"
#include "TarnBindings/generational_index_array.h"
#include "TarnBindings/signal_impl_base.h"
#include "TarnBindings/slot_function.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

// Qt defines `emit` as an empty macro, which would erase Signal::emit from this
// header wherever Qt's headers come first. Code that calls emit() on our
// signals next to Qt needs QT_NO_KEYWORDS.
#pragma push_macro("emit")
#undef emit

namespace TarnBindings {

namespace Private {

// Our own placeholders stand for the signal's arguments when a member function
// is bound to its object: placeholder<1> is the first argument, and so on.
template <int N>
struct placeholder {};

inline constexpr const char* kNoSuchConnection =
    "Provided ConnectionHandle does not match any connection\nLikely the connection was deleted before!";

} // namespace Private

} // namespace TarnBindings

template <int N>
struct std::is_placeholder<TarnBindings::Private::placeholder<N>> : std::integral_constant<int, N> {};

namespace TarnBindings {

// A list of slots called synchronously, in slot order, on every emit. Slots are
// addressed by generational ids so that a handle to a gone connection never
// reaches the connection that later took over its slot.
template <typename... Args>
class Signal {
public:
    struct Connection {
        Private::SlotFunction<Args...> slot;
        bool blocked = false;
    };

    class Impl final : public Private::SignalImplBase {
    public:
        GenerationalIndex connect(Private::SlotFunction<Args...> slot) {
            return m_connections.insert(Connection{std::move(slot), false});
        }

        void disconnect(std::uint64_t id) override { release(GenerationalIndex::fromId(id)); }

        bool blockConnection(std::uint64_t id, bool blocked) override {
            Connection& connection = existing(id);
            return std::exchange(connection.blocked, blocked);
        }

        bool isConnectionActive(std::uint64_t id) const noexcept override {
            return m_connections.get(GenerationalIndex::fromId(id)) != nullptr;
        }

        bool isConnectionBlocked(std::uint64_t id) const override {
            return const_cast<Impl*>(this)->existing(id).blocked;
        }

        void disconnectAll() {
            for (std::size_t i = 0; i < m_connections.size(); ++i) {
                if (m_connections.liveAt(i)) {
                    release(m_connections.indexAt(i));
                }
            }
        }

        void emit(Args... args) {
            EmissionScope scope(*this);
            const std::size_t count = m_connections.size();
            for (std::size_t i = 0; i < count; ++i) {
                // Re-read at every index: an earlier slot may have connected
                // (growing the array) or disconnected others.
                const Connection* connection = m_connections.liveAt(i);
                if (connection && !connection->blocked) {
                    connection->slot(args...);
                }
            }
        }

        bool isEmitting() const noexcept { return m_emissionDepth > 0; }

        // The signal went away during an emission: the implementation keeps
        // itself until that emission ends.
        void adoptSelf(std::shared_ptr<Impl> self) noexcept {
            m_orphanedSelf = std::move(self);
            m_cleanupPending = true;
        }

    private:
        // A callable is only parked, not destroyed, while an emission runs:
        // the slot being called may disconnect itself and must still find
        // its own callable intact when it continues. (Growing the slot array
        // is harmless, since a SlotFunction never moves its callable.) The
        // end of the outermost emission costs one test unless something was
        // parked or the signal went away meanwhile.
        struct EmissionScope {
            explicit EmissionScope(Impl& impl) noexcept
                : impl(impl) {
                ++impl.m_emissionDepth;
            }
            ~EmissionScope() {
                if (--impl.m_emissionDepth == 0 && impl.m_cleanupPending) {
                    impl.finishEmission();
                }
            }
            Impl& impl;
        };

        // May destroy this implementation; nothing may touch it afterwards.
        void finishEmission() noexcept {
            m_cleanupPending = false;
            // Declared first so that it goes last.
            const std::shared_ptr<Impl> orphaned = std::move(m_orphanedSelf);
            const std::vector<Private::SlotFunction<Args...>> parked = std::move(m_parked);
            m_parked.clear();
        }

        Connection& existing(std::uint64_t id) {
            auto* connection = m_connections.get(GenerationalIndex::fromId(id));
            if (!connection) {
                throw std::out_of_range(Private::kNoSuchConnection);
            }
            return *connection;
        }

        void release(GenerationalIndex index) {
            auto* connection = m_connections.get(index);
            if (!connection) {
                return;
            }
            Private::SlotFunction<Args...> owned = std::move(connection->slot);
            if (!m_connections.erase(index)) {
                connection->slot = std::move(owned);
                return;
            }
            if (m_emissionDepth > 0) {
                m_parked.push_back(std::move(owned));
                m_cleanupPending = true;
            }
        }

        GenerationalIndexArray<Connection> m_connections;
        std::vector<Private::SlotFunction<Args...>> m_parked;
        std::shared_ptr<Impl> m_orphanedSelf;
        int m_emissionDepth = 0;
        bool m_cleanupPending = false;
    };

    Signal() = default;
    ~Signal() { release(); }

    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // Connections travel with the signal; existing handles stay valid.
    Signal(Signal&& other) noexcept = default;
    Signal& operator=(Signal&& other) noexcept {
        if (this != &other) {
            release();
            m_impl = std::move(other.m_impl);
        }
        return *this;
    }

    template <typename F>
    requires std::invocable<F&, Args...> ConnectionHandle connect(F&& slot) {
        if (!m_impl) {
            m_impl = std::make_shared<Impl>();
        }
        const GenerationalIndex index =
            m_impl->connect(Private::SlotFunction<Args...>(std::forward<F>(slot)));
        return ConnectionHandle(m_impl, index.id());
    }

    // Calls `method` on `object` with the signal's arguments.
    template <typename Method, typename Object>
    requires std::is_member_function_pointer_v<Method> ConnectionHandle connect(Method method,
                                                                                Object* object) {
        return connectMember(method, object, std::index_sequence_for<Args...>{});
    }

    // Calls every unblocked live slot in slot order. A slot that throws ends the
    // emission and the exception reaches the caller. A slot may destroy the
    // signal itself (a one-shot timer deleting itself); the remaining slots are
    // then skipped.
    void emit(Args... args) const {
        if (m_impl) {
            m_impl->emit(std::forward<Args>(args)...);
        }
    }

    void disconnect(std::uint64_t id) {
        if (m_impl) {
            m_impl->disconnect(id);
        }
    }
    // A handle of another signal (or a default one) is ignored.
    void disconnect(const ConnectionHandle& handle) {
        if (handle.belongsTo(m_impl)) {
            m_impl->disconnect(handle.id());
        }
    }

    void disconnectAll() {
        if (m_impl) {
            m_impl->disconnectAll();
        }
    }

    // Both throw std::out_of_range when the id names no live connection, and
    // the handle forms when the handle is not one of this signal's.
    bool blockConnection(std::uint64_t id, bool blocked) {
        if (!m_impl) {
            throw std::out_of_range(Private::kNoSuchConnection);
        }
        return m_impl->blockConnection(id, blocked);
    }
    bool blockConnection(const ConnectionHandle& handle, bool blocked) {
        if (!handle.belongsTo(m_impl)) {
            throw std::out_of_range(Private::kNoSuchConnection);
        }
        return m_impl->blockConnection(handle.id(), blocked);
    }

    bool isConnectionBlocked(std::uint64_t id) const {
        if (!m_impl) {
            throw std::out_of_range(Private::kNoSuchConnection);
        }
        return m_impl->isConnectionBlocked(id);
    }
    bool isConnectionBlocked(const ConnectionHandle& handle) const {
        if (!handle.belongsTo(m_impl)) {
            throw std::out_of_range(Private::kNoSuchConnection);
        }
        return m_impl->isConnectionBlocked(handle.id());
    }

    bool isConnectionActive(std::uint64_t id) const noexcept {
        return m_impl && m_impl->isConnectionActive(id);
    }

    // True once the first connect has created the implementation.
    bool hasImpl() const noexcept { return m_impl != nullptr; }

private:
    void release() noexcept {
        if (!m_impl) {
            return;
        }
        Impl* impl = m_impl.get();
        impl->disconnectAll();
        if (impl->isEmitting()) {
            impl->adoptSelf(std::move(m_impl));
        }
        m_impl.reset();
    }

    template <typename Method, typename Object, std::size_t... I>
    ConnectionHandle connectMember(Method method, Object* object, std::index_sequence<I...>) {
        return connect(std::bind(method, object, Private::placeholder<static_cast<int>(I) + 1>{}...));
    }

    std::shared_ptr<Impl> m_impl;
};

} // namespace TarnBindings

#pragma pop_macro("emit")

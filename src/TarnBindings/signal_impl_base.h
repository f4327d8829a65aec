#pragma once

#include <cstdint>

namespace TarnBindings::Private {

// What a ConnectionHandle needs from a signal, without knowing its argument
// types.
class SignalImplBase {
public:
    virtual ~SignalImplBase() = default;
    virtual void disconnect(std::uint64_t id) = 0;
    // Returns the previous blocked state.
    virtual bool blockConnection(std::uint64_t id, bool blocked) = 0;
    virtual bool isConnectionActive(std::uint64_t id) const noexcept = 0;
    virtual bool isConnectionBlocked(std::uint64_t id) const = 0;
};

} // namespace TarnBindings::Private

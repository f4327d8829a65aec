#pragma once

// The messages spacenavd sends its clients over its UNIX socket: eight native
// 32-bit integers each. The first says what happened: 0 motion (then x, y, z,
// rx, ry, rz and the milliseconds since the previous motion), 1 a button
// press and 2 a release (then the button number). Other kinds (device and
// configuration changes, raw axes, answers to requests) are of no use here
// and are dropped.
//
// No Qt and no libspnav here: the decoding is a plain function over bytes so
// that it can be fuzzed on its own. Our library speaks the protocol itself,
// so that a daemon that stalls or hangs up can neither block nor signal it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace spacenav {

inline constexpr std::size_t kMessageSize = 8 * sizeof(std::int32_t);

// A client opens by asking for a protocol version: this tag with the version
// in its low byte, one native word. A daemon that knows the request answers
// with the same word for the version it agrees to; an older one says nothing
// and sends events straight away.
inline constexpr std::uint32_t kProtocolRequestTag = 0x7faa5500u;
inline constexpr std::uint32_t kProtocolRequestMask = 0xffffff00u;
inline constexpr std::uint32_t kProtocolVersion = 1;
inline constexpr std::size_t kProtocolWordSize = sizeof(std::uint32_t);
// The highest button number taken seriously; devices have at most a few dozen.
inline constexpr int kMaxButton = 255;

enum class EventKind { Motion, Press, Release };

struct Event {
    EventKind kind = EventKind::Motion;
    // x, y, z, rx, ry, rz as the daemon reports them.
    std::array<int, 6> axes{};
    int periodMs = 0;
    int button = 0;
};

// One whole message, exactly kMessageSize bytes. Returns nothing for kinds we
// do not use and for a button number out of range.
std::optional<Event> decodeMessage(std::span<const std::byte, kMessageSize> message);

// The bytes of one message as the daemon writes it.
std::array<std::byte, kMessageSize> encodeMessage(const Event& event);

// Cuts the byte stream of a connection into messages. A message that has not
// arrived whole yet waits for the rest; a connection that ends halfway
// through one leaves it unread.
class MessageReader {
public:
    // Appends received bytes and returns the events of every message now complete.
    std::vector<Event> append(std::span<const std::byte> bytes);
    std::size_t pendingBytes() const { return pending.size(); }
    void clear() { pending.clear(); }

private:
    std::vector<std::byte> pending;
};

} // namespace spacenav

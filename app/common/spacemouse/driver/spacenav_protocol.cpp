/*
 * Turns the daemon's byte stream into events and back. MessageReader::append collects the received
 * bytes, cuts them into messages and passes each to decodeMessage, which keeps motion and button
 * events. encodeMessage lays out the same words in the other direction.
 */
#include "spacenav_protocol.h"

#include <cstring>

namespace spacenav {

namespace {

enum MessageType : std::int32_t { kMotion = 0, kPress = 1, kRelease = 2 };

std::int32_t word(std::span<const std::byte, kMessageSize> message, std::size_t index) {
    // Copied because a span of bytes promises no alignment for a 32-bit read.
    std::int32_t value = 0;
    std::memcpy(&value, message.data() + index * sizeof(std::int32_t), sizeof value);
    return value;
}

} // namespace

std::optional<Event> decodeMessage(std::span<const std::byte, kMessageSize> message) {
    Event event;
    switch (word(message, 0)) {
    case kMotion:
        event.kind = EventKind::Motion;
        for (std::size_t axis = 0; axis < event.axes.size(); ++axis)
            event.axes[axis] = word(message, 1 + axis);
        event.periodMs = word(message, 7);
        return event;
    case kPress:
    case kRelease:
        event.kind = word(message, 0) == kPress ? EventKind::Press : EventKind::Release;
        event.button = word(message, 1);
        if (event.button < 0 || event.button > kMaxButton)
            return std::nullopt;
        return event;
    default:
        return std::nullopt;
    }
}

// Words that a kind does not use stay 0. The button number is written as given, without the range
// check of decodeMessage.
std::array<std::byte, kMessageSize> encodeMessage(const Event& event) {
    std::array<std::int32_t, 8> words{};
    switch (event.kind) {
    case EventKind::Motion:
        words[0] = kMotion;
        for (std::size_t axis = 0; axis < event.axes.size(); ++axis)
            words[1 + axis] = event.axes[axis];
        words[7] = event.periodMs;
        break;
    case EventKind::Press:
    case EventKind::Release:
        words[0] = event.kind == EventKind::Press ? kPress : kRelease;
        words[1] = event.button;
        break;
    }
    std::array<std::byte, kMessageSize> bytes{};
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

std::vector<Event> MessageReader::append(std::span<const std::byte> bytes) {
    pending.insert(pending.end(), bytes.begin(), bytes.end());
    std::vector<Event> events;
    std::size_t used = 0;
    // With 70 bytes pending this takes two messages of 32 and leaves 6 for the next call.
    while (pending.size() - used >= kMessageSize) {
        const std::span<const std::byte, kMessageSize> message(pending.data() + used, kMessageSize);
        if (std::optional<Event> event = decodeMessage(message))
            events.push_back(*event);
        // Dropped messages are skipped by their full size too, which keeps the following ones in
        // step.
        used += kMessageSize;
    }
    // Done once after the loop, as `message` points into this buffer and each erase moves the
    // remaining bytes.
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
    return events;
}

} // namespace spacenav

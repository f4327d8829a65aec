#pragma once

#include <cstdint>

namespace TarnFoundation {

// Event type numbers. Numbers from `User` upwards are free for the program.
namespace EventType {
inline constexpr std::uint16_t Timer = 1;
inline constexpr std::uint16_t Posted = 2;
inline constexpr std::uint16_t Notifier = 3;
inline constexpr std::uint16_t Quit = 4;
inline constexpr std::uint16_t Resize = 5;
inline constexpr std::uint16_t MousePress = 6;
inline constexpr std::uint16_t MouseRelease = 7;
inline constexpr std::uint16_t MouseMove = 9;
inline constexpr std::uint16_t MouseWheel = 10;
inline constexpr std::uint16_t KeyPress = 11;
inline constexpr std::uint16_t KeyRelease = 12;
inline constexpr std::uint16_t TextInput = 13;
inline constexpr std::uint16_t Update = 14;
inline constexpr std::uint16_t User = 4096;
} // namespace EventType

class Event {
public:
    explicit Event(std::uint16_t type) noexcept
        : m_type(type) {}
    virtual ~Event() = default;

    std::uint16_t type() const noexcept { return m_type; }

    // A handler that accepts an event stops its further delivery.
    bool isAccepted() const noexcept { return (m_flags & kAccepted) != 0; }
    void setAccepted(bool accepted) noexcept {
        m_flags = accepted ? (m_flags | kAccepted) : (m_flags & ~kAccepted);
    }

private:
    static constexpr std::uint8_t kAccepted = 2;

    std::uint16_t m_type;
    std::uint8_t m_flags : 3 = 0;
};

} // namespace TarnFoundation

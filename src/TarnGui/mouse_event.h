/*
 * Carries mouse input as events: a shared base holds position, button and modifier bits, and three
 * thin subclasses each fix the event type they pass to it. Values are set at construction and only
 * read afterwards, so a handler tells press, release and move apart by type and then reads the
 * rest.
 */
#pragma once

#include "TarnFoundation/event.h"

#include <cstdint>

namespace TarnGui {

enum class MouseButton : std::uint8_t { None, Left, Right, Middle };

// Keyboard modifiers held during an input event, as bits.
namespace Modifier {
// Each modifier has its own bit, so they combine with bitwise or: Shift and Alt together are 1 | 4
// = 5.
inline constexpr std::uint32_t Shift = 1;
inline constexpr std::uint32_t Control = 2;
inline constexpr std::uint32_t Alt = 4;
} // namespace Modifier

// A mouse button or movement at a position in window pixels.
class MouseEvent : public TarnFoundation::Event {
public:
    MouseEvent(std::uint16_t type, float x, float y, MouseButton button, std::uint32_t modifiers) noexcept
        : Event(type)
        , m_x(x)
        , m_y(y)
        , m_button(button)
        , m_modifiers(modifiers) {}

    float x() const noexcept { return m_x; }
    float y() const noexcept { return m_y; }
    MouseButton button() const noexcept { return m_button; }
    std::uint32_t modifiers() const noexcept { return m_modifiers; }

private:
    float m_x;
    float m_y;
    MouseButton m_button;
    std::uint32_t m_modifiers;
};

class MousePressEvent : public MouseEvent {
public:
    MousePressEvent(float x, float y, MouseButton button, std::uint32_t modifiers = 0) noexcept
        : MouseEvent(TarnFoundation::EventType::MousePress, x, y, button, modifiers) {}
};

class MouseReleaseEvent : public MouseEvent {
public:
    MouseReleaseEvent(float x, float y, MouseButton button, std::uint32_t modifiers = 0) noexcept
        : MouseEvent(TarnFoundation::EventType::MouseRelease, x, y, button, modifiers) {}
};

class MouseMoveEvent : public MouseEvent {
public:
    // A move names no button, so button() returns None even while one is held.
    MouseMoveEvent(float x, float y, std::uint32_t modifiers = 0) noexcept
        : MouseEvent(TarnFoundation::EventType::MouseMove, x, y, MouseButton::None, modifiers) {}
};

} // namespace TarnGui

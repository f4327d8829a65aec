#pragma once

#include "TarnFoundation/event.h"

#include <cstdint>

namespace TarnGui {

// Wheel rotation in notches (positive away from the user) at a position in
// window pixels.
class MouseWheelEvent : public TarnFoundation::Event {
public:
    MouseWheelEvent(float x, float y, float delta, std::uint32_t modifiers = 0) noexcept
        : Event(TarnFoundation::EventType::MouseWheel)
        , m_x(x)
        , m_y(y)
        , m_delta(delta)
        , m_modifiers(modifiers) {}

    float x() const noexcept { return m_x; }
    float y() const noexcept { return m_y; }
    float delta() const noexcept { return m_delta; }
    std::uint32_t modifiers() const noexcept { return m_modifiers; }

private:
    float m_x;
    float m_y;
    float m_delta;
    std::uint32_t m_modifiers;
};

} // namespace TarnGui

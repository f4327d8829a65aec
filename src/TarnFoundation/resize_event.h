/*
 * Carries a width and a height, fixed at construction, under the EventType::Resize tag, by which a
 * receiver can recognise the event before casting down to read them.
 */
#pragma once

#include "TarnFoundation/event.h"

#include <cstdint>

namespace TarnFoundation {

class ResizeEvent : public Event {
public:
    ResizeEvent(std::uint32_t width, std::uint32_t height) noexcept
        : Event(EventType::Resize)
        , m_width(width)
        , m_height(height) {}

    std::uint32_t width() const noexcept { return m_width; }
    std::uint32_t height() const noexcept { return m_height; }

private:
    std::uint32_t m_width;
    std::uint32_t m_height;
};

} // namespace TarnFoundation

/*
 * Carries keyboard input as events. The shared base holds the key data, and the press and release
 * classes fix the event type, so a receiver can tell them apart by type.
 */
#pragma once

#include "TarnFoundation/event.h"

#include <cstdint>

namespace TarnGui {

// A key by its platform key code, with the modifiers held and whether it is
// an automatic repeat.
class KeyEvent : public TarnFoundation::Event {
public:
    // The type comes from the derived class and goes straight to Event; the values are stored
    // unchecked.
    KeyEvent(std::uint16_t type, std::uint32_t key, std::uint32_t modifiers, bool autoRepeat) noexcept
        : Event(type)
        , m_key(key)
        , m_modifiers(modifiers)
        , m_autoRepeat(autoRepeat) {}

    std::uint32_t key() const noexcept { return m_key; }
    std::uint32_t modifiers() const noexcept { return m_modifiers; }
    bool isAutoRepeat() const noexcept { return m_autoRepeat; }

private:
    std::uint32_t m_key;
    std::uint32_t m_modifiers;
    bool m_autoRepeat;
};

class KeyPressEvent : public KeyEvent {
public:
    KeyPressEvent(std::uint32_t key, std::uint32_t modifiers = 0, bool autoRepeat = false) noexcept
        : KeyEvent(TarnFoundation::EventType::KeyPress, key, modifiers, autoRepeat) {}
};

// Takes no repeat flag: isAutoRepeat() is false for an event built here.
class KeyReleaseEvent : public KeyEvent {
public:
    KeyReleaseEvent(std::uint32_t key, std::uint32_t modifiers = 0) noexcept
        : KeyEvent(TarnFoundation::EventType::KeyRelease, key, modifiers, false) {}
};

} // namespace TarnGui

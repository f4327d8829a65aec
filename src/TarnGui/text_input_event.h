#pragma once

#include "TarnFoundation/event.h"

#include <string>

namespace TarnGui {

// Text typed by the user, UTF-8.
class TextInputEvent : public TarnFoundation::Event {
public:
    explicit TextInputEvent(std::string text)
        : Event(TarnFoundation::EventType::TextInput)
        , m_text(std::move(text)) {}

    const std::string& text() const noexcept { return m_text; }

private:
    std::string m_text;
};

} // namespace TarnGui

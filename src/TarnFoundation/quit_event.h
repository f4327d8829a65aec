#pragma once

#include "TarnFoundation/event.h"

namespace TarnFoundation {

// Asks the application to leave its loop.
class QuitEvent : public Event {
public:
    QuitEvent() noexcept
        : Event(EventType::Quit) {}
};

} // namespace TarnFoundation

#pragma once

#include "TarnFoundation/event.h"

namespace TarnFoundation {

// A request for an update; the engine posts one to itself per frame.
class UpdateEvent : public Event {
public:
    UpdateEvent() noexcept
        : Event(EventType::Update) {}
};

} // namespace TarnFoundation

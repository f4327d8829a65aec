#pragma once

#include "TarnFoundation/event.h"

#include <memory>

namespace TarnFoundation {

class EventReceiver;

// An event waiting in the application's queue together with its target.
class PostedEvent : public Event {
public:
    PostedEvent(EventReceiver* target, std::unique_ptr<Event> event)
        : Event(EventType::Posted)
        , m_target(target)
        , m_event(std::move(event)) {}

    EventReceiver* target() const noexcept { return m_target; }
    Event* event() const noexcept { return m_event.get(); }

private:
    EventReceiver* m_target;
    std::unique_ptr<Event> m_event;
};

} // namespace TarnFoundation

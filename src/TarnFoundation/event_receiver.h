#pragma once

namespace TarnFoundation {

class Event;

// Anything events can be delivered to. Filters receive events aimed at other
// receivers, hence the explicit target.
class EventReceiver {
public:
    EventReceiver() = default;
    // Drops the events still queued for this receiver in the living
    // application, so that no later pass delivers to freed memory.
    virtual ~EventReceiver();

    EventReceiver(const EventReceiver&) = default;
    EventReceiver& operator=(const EventReceiver&) = default;

    virtual void event(EventReceiver* target, Event* event) {
        (void)target;
        (void)event;
    }
};

} // namespace TarnFoundation

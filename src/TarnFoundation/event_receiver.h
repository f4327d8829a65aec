#pragma once

namespace TarnFoundation {

class Event;

// Anything events can be delivered to. Filters receive events aimed at other
// receivers, hence the explicit target.
class EventReceiver {
public:
    virtual ~EventReceiver() = default;
    virtual void event(EventReceiver* target, Event* event) {
        (void)target;
        (void)event;
    }
};

} // namespace TarnFoundation

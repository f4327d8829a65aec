#pragma once

#include <vector>

namespace TarnFoundation {

class Event;
class EventReceiver;

// Delivers events: every filter sees an event before its target does, and any
// of them can stop it by accepting it.
class Postman {
public:
    void addFilter(EventReceiver* filter);
    // Removes the first occurrence only.
    void removeFilter(EventReceiver* filter);

    void deliver(EventReceiver* target, Event* event);

    const std::vector<EventReceiver*>& filters() const noexcept { return m_filters; }

private:
    std::vector<EventReceiver*> m_filters;
};

} // namespace TarnFoundation

#pragma once

#include <cstddef>
#include <vector>

namespace TarnFoundation {

class Event;
class EventReceiver;

// Delivers events: every filter sees an event before its target does, and any
// of them can stop it by accepting it. Filters may add or remove filters
// (themselves included) while they handle an event: a removed filter is not
// called again, and removing one never makes the delivery skip the next.
class Postman {
public:
    void addFilter(EventReceiver* filter);
    // Removes the first occurrence only.
    void removeFilter(EventReceiver* filter);

    void deliver(EventReceiver* target, Event* event);

    // The filters in delivery order.
    std::vector<EventReceiver*> filters() const;

private:
    void compact();

    // A filter removed during a delivery leaves an empty entry behind until
    // the outermost delivery ends, so that the positions of the others, which
    // the running deliveries walk by, stay put.
    std::vector<EventReceiver*> m_filters;
    int m_deliveryDepth = 0;
    bool m_hasRemovedEntries = false;
};

} // namespace TarnFoundation

/*
 * Walks the filters in the order they were added, then calls the target unless a filter accepted
 * the event. Handlers may call back into deliver(), addFilter() and removeFilter(), so
 * m_deliveryDepth counts the deliveries in progress. While it is above zero, removal only blanks
 * an entry, and the outermost delivery compacts the list at its end.
 */
#include "TarnFoundation/postman.h"

#include "TarnFoundation/event.h"
#include "TarnFoundation/event_receiver.h"

#include <algorithm>
#include <iterator>

namespace TarnFoundation {

void Postman::addFilter(EventReceiver* filter) {
    m_filters.push_back(filter);
}

void Postman::removeFilter(EventReceiver* filter) {
    if (!filter) {
        return;
    }
    const auto it = std::find(m_filters.begin(), m_filters.end(), filter);
    if (it == m_filters.end()) {
        return;
    }
    if (m_deliveryDepth > 0) {
        *it = nullptr;
        m_hasRemovedEntries = true;
    } else {
        m_filters.erase(it);
    }
}

void Postman::deliver(EventReceiver* target, Event* event) {
    if (!event) {
        return;
    }
    // A scope object, so that the depth also drops on the early return and when a handler throws.
    struct DeliveryScope {
        explicit DeliveryScope(Postman& postman) noexcept
            : postman(postman) {
            ++postman.m_deliveryDepth;
        }
        ~DeliveryScope() {
            if (--postman.m_deliveryDepth == 0 && postman.m_hasRemovedEntries) {
                postman.compact();
            }
        }
        Postman& postman;
    } scope(*this);

    // By index, with the size read each time: filters added meanwhile are
    // called in this delivery too.
    for (std::size_t i = 0; i < m_filters.size(); ++i) {
        if (EventReceiver* filter = m_filters[i]) {
            filter->event(target, event);
            // Read after the handler returns, so a filter must not destroy the event.
            if (event->isAccepted()) {
                return;
            }
        }
    }
    // Without a target the event has still been offered to the filters.
    if (target) {
        target->event(target, event);
    }
}

std::vector<EventReceiver*> Postman::filters() const {
    std::vector<EventReceiver*> live;
    std::copy_if(m_filters.begin(), m_filters.end(), std::back_inserter(live),
                 [](EventReceiver* filter) { return filter != nullptr; });
    return live;
}

void Postman::compact() {
    std::erase(m_filters, nullptr);
    m_hasRemovedEntries = false;
}

} // namespace TarnFoundation

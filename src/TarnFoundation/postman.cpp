#include "TarnFoundation/postman.h"

#include "TarnFoundation/event.h"
#include "TarnFoundation/event_receiver.h"

#include <algorithm>

namespace TarnFoundation {

void Postman::addFilter(EventReceiver* filter) {
    m_filters.push_back(filter);
}

void Postman::removeFilter(EventReceiver* filter) {
    const auto it = std::find(m_filters.begin(), m_filters.end(), filter);
    if (it != m_filters.end()) {
        m_filters.erase(it);
    }
}

void Postman::deliver(EventReceiver* target, Event* event) {
    if (!event) {
        return;
    }
    // By index: a filter may add or remove filters while it handles the event.
    for (std::size_t i = 0; i < m_filters.size(); ++i) {
        m_filters[i]->event(target, event);
        if (event->isAccepted()) {
            return;
        }
    }
    if (target) {
        target->event(target, event);
    }
}

} // namespace TarnFoundation

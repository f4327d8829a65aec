#pragma once

#include "TarnFoundation/event.h"

namespace TarnFoundation {

// Delivered to a socket notifier when its socket is ready.
class NotifierEvent : public Event {
public:
    explicit NotifierEvent(int socket) noexcept
        : Event(EventType::Notifier)
        , m_socket(socket) {}

    int socket() const noexcept { return m_socket; }

private:
    int m_socket;
};

} // namespace TarnFoundation

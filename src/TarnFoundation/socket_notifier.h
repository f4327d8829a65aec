#pragma once

#include "TarnBindings/signal.h"
#include "TarnFoundation/object.h"

namespace TarnFoundation {

// Reports readiness of one socket (or any pollable descriptor) for one kind
// of event. Register it with the application's event loop; `activated` is
// emitted whenever the loop delivers readiness to it.
class SocketNotifier : public Object {
public:
    enum class Type { Read, Write, Exception };

    SocketNotifier(int socket, Type type) noexcept
        : m_socket(socket)
        , m_type(type) {}
    // Leaves the event loop if still registered there.
    ~SocketNotifier() override;

    int socket() const noexcept { return m_socket; }
    Type type() const noexcept { return m_type; }

    void event(EventReceiver* target, Event* event) override;

    TarnBindings::Signal<int> activated; // (socket)

private:
    int m_socket;
    Type m_type;
};

} // namespace TarnFoundation

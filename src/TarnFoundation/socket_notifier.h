#pragma once

#include "TarnBindings/signal.h"
#include "TarnFoundation/object.h"

namespace TarnFoundation {

// Reports readiness of one socket (or any pollable descriptor) for one kind
// of event. Register it with the application's event loop; `activated` is
// emitted whenever the loop delivers readiness to it, and once when the
// descriptor fails (see isEnabled).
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

    // A disabled notifier stays registered but is not watched. The loop
    // disables a notifier when it reports an error, a hang-up or a closed
    // descriptor to it, as that condition would otherwise be reported again
    // at once on every wait; enable it again once the descriptor is usable.
    bool isEnabled() const noexcept { return m_enabled; }
    void setEnabled(bool enabled) noexcept { m_enabled = enabled; }

    void event(EventReceiver* target, Event* event) override;

    TarnBindings::Signal<int> activated; // (socket)

private:
    int m_socket;
    Type m_type;
    bool m_enabled = true;
};

} // namespace TarnFoundation

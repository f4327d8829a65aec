/*
 * Turns a Notifier event addressed to this object into an `activated` emission carrying the
 * socket, and unregisters from the application's event loop on destruction if there is one.
 */
#include "TarnFoundation/socket_notifier.h"

#include "TarnFoundation/core_application.h"
#include "TarnFoundation/event.h"
#include "TarnFoundation/platform/abstract_platform_event_loop.h"

namespace TarnFoundation {

SocketNotifier::~SocketNotifier() {
    if (CoreApplication* app = CoreApplication::instance(); app && app->eventLoop()) {
        app->eventLoop()->unregisterNotifier(this);
    }
}

// Events for another target, as seen when this object serves as a filter, fall through to Object.
void SocketNotifier::event(EventReceiver* target, Event* event) {
    if (target == this && event && event->type() == EventType::Notifier) {
        activated.emit(m_socket);
        event->setAccepted(true);
        return;
    }
    Object::event(target, event);
}

} // namespace TarnFoundation

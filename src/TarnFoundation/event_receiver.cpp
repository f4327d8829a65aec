#include "TarnFoundation/event_receiver.h"

#include "TarnFoundation/core_application.h"

namespace TarnFoundation {

EventReceiver::~EventReceiver() {
    // The application itself has cleared the pointer (and its queue) by the
    // time its own receiver part goes.
    if (CoreApplication* app = CoreApplication::instance()) {
        app->removePostedEvents(this);
    }
}

} // namespace TarnFoundation

/*
 * Reserves one Qt event type and keeps it in a function-local static.
 */
#include "aurel_update_event.h"

namespace all {

QEvent::Type AurelUpdateEvent::eventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace all

#pragma once

#include <QEvent>

namespace all {

// Posted to the application once per turn of Qt's event loop: its handler
// runs one round of the engine's events and frame, then posts the next one,
// so the engine runs as fast as the loop turns without starving Qt's input.
class AurelUpdateEvent : public QEvent {
public:
    AurelUpdateEvent()
        : QEvent(eventType()) {}

    // Registered with Qt once, on first use: the next free user event type.
    static QEvent::Type eventType();
};

} // namespace all

#pragma once

#include "TarnFoundation/recycled_storage.h"

#include <QEvent>
#include <cstddef>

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

    // Qt deletes each one after delivery, just after its handler posted the
    // next: the two alternate in one reused piece of storage.
    static void* operator new(std::size_t size) {
        return TarnFoundation::RecycledStorage<AurelUpdateEvent>::allocate(size);
    }
    static void operator delete(void* storage, std::size_t size) noexcept {
        TarnFoundation::RecycledStorage<AurelUpdateEvent>::release(storage, size);
    }
};

} // namespace all

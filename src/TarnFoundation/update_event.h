#pragma once

#include "TarnFoundation/event.h"
#include "TarnFoundation/recycled_storage.h"

#include <cstddef>

namespace TarnFoundation {

// A request for an update; the engine posts one to itself per frame.
class UpdateEvent : public Event {
public:
    UpdateEvent() noexcept
        : Event(EventType::Update) {}

    // One per frame: the storage of the last one delivered is reused.
    static void* operator new(std::size_t size) { return RecycledStorage<UpdateEvent>::allocate(size); }
    static void operator delete(void* storage, std::size_t size) noexcept {
        RecycledStorage<UpdateEvent>::release(storage, size);
    }
};

} // namespace TarnFoundation

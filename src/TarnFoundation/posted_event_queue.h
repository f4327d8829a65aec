#pragma once

#include "TarnFoundation/event.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace TarnFoundation {

class EventReceiver;

// The application's queue of posted events, first in first out, in a ring
// that keeps its slots: once it has held as many events as a turn posts,
// posting and taking allocate nothing. Not thread-safe; the application
// guards it with its mutex.
class PostedEventQueue {
public:
    struct Entry {
        std::uint64_t serial = 0;
        EventReceiver* target = nullptr;
        std::unique_ptr<Event> event;
    };

    explicit PostedEventQueue(std::size_t initialCapacity = 16);

    bool empty() const noexcept { return m_count == 0; }
    std::size_t size() const noexcept { return m_count; }
    std::size_t capacity() const noexcept { return m_slots.size(); }

    // Grows (doubling, order kept) only when every slot is taken.
    void push(Entry entry);
    // The oldest entry; the queue must not be empty.
    const Entry& front() const noexcept { return m_slots[m_head]; }
    Entry popFront() noexcept;

    // Takes out every entry aimed at `target`, keeping the order of the rest,
    // and hands their events to `removed`, so that the caller can destroy them
    // once it no longer holds its lock.
    void removeFor(const EventReceiver* target, std::vector<std::unique_ptr<Event>>& removed);
    void clear() noexcept;

private:
    std::size_t slot(std::size_t position) const noexcept {
        return (m_head + position) & (m_slots.size() - 1);
    }
    void grow();

    // A power of two, so that positions wrap with a mask.
    std::vector<Entry> m_slots;
    std::size_t m_head = 0;
    std::size_t m_count = 0;
};

} // namespace TarnFoundation

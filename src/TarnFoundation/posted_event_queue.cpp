/*
 * Stores the events in a circular buffer: m_head is the oldest entry, and slot() turns a position
 * counted from it into an index. Pushing writes at position m_count, popping moves m_head on, and
 * grow() lays the entries out again from index 0.
 */
#include "TarnFoundation/posted_event_queue.h"

#include <bit>
#include <utility>

namespace TarnFoundation {

// Rounds up to a power of two, as the mask in slot() needs: 0 gives 1, 5 gives 8.
PostedEventQueue::PostedEventQueue(std::size_t initialCapacity)
    : m_slots(std::bit_ceil(initialCapacity < 1 ? std::size_t{1} : initialCapacity)) {}

void PostedEventQueue::push(Entry entry) {
    if (m_count == m_slots.size()) {
        grow();
    }
    m_slots[slot(m_count)] = std::move(entry);
    ++m_count;
}

PostedEventQueue::Entry PostedEventQueue::popFront() noexcept {
    Entry entry = std::move(m_slots[m_head]);
    m_slots[m_head].target = nullptr;
    // With 16 slots and the head at 15, (15 + 1) & 15 brings it back to 0.
    m_head = slot(1);
    --m_count;
    return entry;
}

void PostedEventQueue::removeFor(const EventReceiver* target, std::vector<std::unique_ptr<Event>>& removed) {
    // Survivors close up towards the head: removing A from A B A C moves B to position 0 and C to
    // 1.
    std::size_t kept = 0;
    for (std::size_t position = 0; position < m_count; ++position) {
        Entry& entry = m_slots[slot(position)];
        if (entry.target == target) {
            removed.push_back(std::move(entry.event));
            entry.target = nullptr;
        } else {
            if (kept != position) {
                m_slots[slot(kept)] = std::move(entry);
                entry.target = nullptr;
            }
            ++kept;
        }
    }
    m_count = kept;
}

void PostedEventQueue::clear() noexcept {
    for (std::size_t position = 0; position < m_count; ++position) {
        m_slots[slot(position)] = Entry{};
    }
    m_head = 0;
    m_count = 0;
}

void PostedEventQueue::grow() {
    std::vector<Entry> slots(m_slots.size() * 2);
    for (std::size_t position = 0; position < m_count; ++position) {
        slots[position] = std::move(m_slots[slot(position)]);
    }
    m_slots = std::move(slots);
    m_head = 0;
}

} // namespace TarnFoundation

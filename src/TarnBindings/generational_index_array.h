#pragma once

#include "TarnBindings/generational_index_allocator.h"

#include <optional>
#include <utility>
#include <vector>

namespace TarnBindings {

// Values addressed by generational index: a stale id (one whose index has since
// been freed and handed out again) never reaches the value now in its slot.
template <typename V>
class GenerationalIndexArray {
public:
    GenerationalIndexArray() = default;
    explicit GenerationalIndexArray(std::uint64_t maxEntries)
        : m_allocator(maxEntries) {}

    GenerationalIndex insert(V value) {
        const GenerationalIndex index = m_allocator.allocate();
        if (index.index >= m_slots.size()) {
            m_slots.resize(static_cast<std::size_t>(index.index) + 1);
        }
        m_slots[index.index].emplace(Slot{index.generation, std::move(value)});
        return index;
    }

    V* get(GenerationalIndex index) noexcept {
        if (index.index >= m_slots.size()) {
            return nullptr;
        }
        auto& slot = m_slots[index.index];
        if (!slot || slot->generation != index.generation) {
            return nullptr;
        }
        return &slot->value;
    }

    const V* get(GenerationalIndex index) const noexcept {
        return const_cast<GenerationalIndexArray*>(this)->get(index);
    }

    bool erase(GenerationalIndex index) {
        if (!m_allocator.deallocate(index)) {
            return false;
        }
        if (index.index < m_slots.size()) {
            m_slots[index.index].reset();
        }
        return true;
    }

    // Number of slots, filled or not; emission walks indices below this.
    std::size_t size() const noexcept { return m_slots.size(); }

    // The value at slot i if the slot is filled; otherwise none. This is the
    // per-slot test of emission. A slot is filled exactly while the allocator
    // holds its index live with the slot's generation (insert fills it after
    // allocating, erase empties it once deallocated), so the allocator's
    // table need not be read as well.
    V* liveAt(std::size_t i) noexcept {
        auto& slot = m_slots[i];
        return slot ? &slot->value : nullptr;
    }

    // Id of the value in slot i (valid only when liveAt(i) yields a value).
    GenerationalIndex indexAt(std::size_t i) const noexcept {
        return {static_cast<std::uint32_t>(i), m_slots[i] ? m_slots[i]->generation : 0u};
    }

    const GenerationalIndexAllocator& allocator() const noexcept { return m_allocator; }

private:
    struct Slot {
        std::uint32_t generation;
        V value;
    };

    GenerationalIndexAllocator m_allocator;
    std::vector<std::optional<Slot>> m_slots;
};

} // namespace TarnBindings

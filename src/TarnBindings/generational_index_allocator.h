#pragma once

#include "TarnBindings/generational_index.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace TarnBindings {

// Hands out generational indices. Freed indices are reused last-in first-out
// with their generation raised by one, so an id that was freed never matches
// the index's next owner (until the 32-bit generation wraps).
class GenerationalIndexAllocator {
public:
    // Index 0xffffffff stays unused, so at most 2^32 - 2 entries ever exist.
    static constexpr std::uint64_t kMaxEntries = 0xfffffffeull;

    GenerationalIndexAllocator() = default;
    // A smaller limit lets callers (and tests) bound the table without
    // allocating billions of entries.
    explicit GenerationalIndexAllocator(std::uint64_t maxEntries)
        : m_maxEntries(maxEntries < kMaxEntries ? maxEntries : kMaxEntries) {}

    GenerationalIndex allocate() {
        if (!m_freeIndices.empty()) {
            const std::uint32_t index = m_freeIndices.back();
            m_freeIndices.pop_back();
            Entry& entry = m_entries[index];
            ++entry.generation;
            entry.isLive = true;
            return {index, entry.generation};
        }
        if (m_entries.size() + 1 >= m_maxEntries + 1) {
            throw std::length_error("Maximum number of values inside GenerationalIndexArray reached: " +
                                    std::to_string(m_entries.size()));
        }
        m_entries.push_back({true, 0});
        return {static_cast<std::uint32_t>(m_entries.size() - 1), 0};
    }

    bool deallocate(GenerationalIndex index) {
        if (!isLive(index)) {
            return false;
        }
        m_entries[index.index].isLive = false;
        m_freeIndices.push_back(index.index);
        return true;
    }

    bool isLive(GenerationalIndex index) const noexcept {
        return index.index < m_entries.size() && m_entries[index.index].isLive &&
               m_entries[index.index].generation == index.generation;
    }

    std::size_t entryCount() const noexcept { return m_entries.size(); }

private:
    struct Entry {
        bool isLive = false;
        std::uint32_t generation = 0;
    };

    std::vector<Entry> m_entries;
    std::vector<std::uint32_t> m_freeIndices;
    std::uint64_t m_maxEntries = kMaxEntries;
};

} // namespace TarnBindings

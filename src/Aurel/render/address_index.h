#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Aurel::Render {

// A number for each of a set of addresses, in one flat table: the render side
// looks its dense positions and ids up by the scene object's address when the
// trackers hand an object over, and a node-based map would allocate for every
// object added and miss the cache on every lookup of a large scene.
//
// Open addressing with linear probing; a removal shifts the entries behind it
// back (no tombstones), so a table that sees many additions and removals stays
// as quick as a fresh one. The table grows to keep at most half of it in use,
// and never shrinks, so steady additions and removals allocate nothing.
class AddressIndex {
public:
    // The number kept for `address`; null when it has none. The pointer is
    // good until the next addition or removal.
    const uint32_t* find(const void* address) const noexcept {
        if (m_size == 0)
            return nullptr;
        for (std::size_t slot = home(address);; slot = next(slot)) {
            const Entry& entry = m_entries[slot];
            if (entry.address == address)
                return &entry.value;
            if (!entry.address)
                return nullptr;
        }
    }
    bool contains(const void* address) const noexcept { return find(address) != nullptr; }

    // Keeps `value` for `address` unless it has a number already. The number
    // it has (perhaps `value`) and whether it was added.
    struct Emplaced {
        uint32_t& value;
        bool added;
    };
    Emplaced tryEmplace(const void* address, uint32_t value) {
        if ((m_size + 1) * 2 > m_entries.size())
            rehash(std::max<std::size_t>(kMinimumCapacity, m_entries.size() * 2));
        std::size_t slot = home(address);
        for (; m_entries[slot].address; slot = next(slot))
            if (m_entries[slot].address == address)
                return {m_entries[slot].value, false};
        m_entries[slot] = {address, value};
        ++m_size;
        return {m_entries[slot].value, true};
    }

    // Keeps `value` for `address`, whether it had a number or not.
    void assign(const void* address, uint32_t value) { tryEmplace(address, value).value = value; }

    // Forgets `address`; false when it had no number.
    bool erase(const void* address) noexcept {
        if (m_size == 0)
            return false;
        std::size_t slot = home(address);
        for (; m_entries[slot].address != address; slot = next(slot))
            if (!m_entries[slot].address)
                return false;
        // Entries further along the run that could sit in the gap move back
        // into it, so that no lookup stops early at an empty slot.
        std::size_t gap = slot;
        for (std::size_t probe = next(gap); m_entries[probe].address; probe = next(probe)) {
            const std::size_t wanted = home(m_entries[probe].address);
            // Whether `wanted` lies cyclically outside (gap, probe]: then the
            // entry may fill the gap without moving before its home.
            const bool movable =
                gap <= probe ? (wanted <= gap || wanted > probe) : (wanted <= gap && wanted > probe);
            if (movable) {
                m_entries[gap] = m_entries[probe];
                gap = probe;
            }
        }
        m_entries[gap] = {};
        --m_size;
        return true;
    }

    // Calls `visit(address, value)` for every address, in no set order.
    template <typename Visit>
    void forEach(Visit&& visit) const {
        for (const Entry& entry : m_entries)
            if (entry.address)
                visit(entry.address, entry.value);
    }

    void clear() noexcept {
        for (Entry& entry : m_entries)
            entry = {};
        m_size = 0;
    }
    void reserve(std::size_t count) {
        if (count * 2 > m_entries.size())
            rehash(std::bit_ceil(std::max<std::size_t>(kMinimumCapacity, count * 2)));
    }
    std::size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }

private:
    struct Entry {
        const void* address = nullptr;
        uint32_t value = 0;
    };
    static constexpr std::size_t kMinimumCapacity = 16;

    // Addresses of objects from one allocator differ mostly in their middle
    // bits: a multiplicative mix spreads them over the whole table.
    std::size_t home(const void* address) const noexcept {
        const uint64_t mixed = uint64_t(reinterpret_cast<uintptr_t>(address)) * 0x9E3779B97F4A7C15ull;
        return std::size_t(mixed >> m_shift);
    }
    std::size_t next(std::size_t slot) const noexcept { return (slot + 1) & (m_entries.size() - 1); }

    void rehash(std::size_t capacity) {
        std::vector<Entry> old(capacity);
        old.swap(m_entries);
        m_shift = 64 - std::countr_zero(capacity);
        for (const Entry& entry : old) {
            if (!entry.address)
                continue;
            std::size_t slot = home(entry.address);
            while (m_entries[slot].address)
                slot = next(slot);
            m_entries[slot] = entry;
        }
    }

    std::vector<Entry> m_entries;
    std::size_t m_size = 0;
    int m_shift = 64;
};

} // namespace Aurel::Render

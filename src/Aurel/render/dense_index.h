#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Aurel::Render {

// Where each key's entry sits in a dense vector, so that entries are found,
// added and removed in constant time: a removed entry is replaced by the last
// one (swap and pop), which changes the order of what remains.
template <typename Key>
class DenseIndex {
public:
    std::optional<uint32_t> find(const Key* key) const {
        const auto found = m_positions.find(key);
        if (found == m_positions.end())
            return std::nullopt;
        return found->second;
    }
    bool contains(const Key* key) const { return m_positions.contains(key); }

    // Appends `entry` for `key` to `entries`; false (and nothing appended)
    // when the key has one already.
    template <typename Entry>
    bool add(const Key* key, std::vector<Entry>& entries, Entry entry) {
        const auto [position, inserted] = m_positions.try_emplace(key, uint32_t(entries.size()));
        if (inserted)
            entries.push_back(std::move(entry));
        return inserted;
    }

    // Removes the entry of `key` from `entries`; `keyOf` gives the key of an
    // entry. Returns the removed entry.
    template <typename Entry, typename KeyOf>
    std::optional<Entry> remove(const Key* key, std::vector<Entry>& entries, KeyOf keyOf) {
        const auto found = m_positions.find(key);
        if (found == m_positions.end())
            return std::nullopt;
        const uint32_t position = found->second;
        m_positions.erase(found);
        Entry removed = std::move(entries[position]);
        if (position + 1 != entries.size()) {
            entries[position] = std::move(entries.back());
            m_positions[keyOf(entries[position])] = position;
        }
        entries.pop_back();
        return removed;
    }

    void clear() { m_positions.clear(); }
    void reserve(std::size_t count) { m_positions.reserve(count); }

private:
    std::unordered_map<const Key*, uint32_t> m_positions;
};

} // namespace Aurel::Render

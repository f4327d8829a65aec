#pragma once

#include "Aurel/core/entity.h"
#include "TarnBindings/connection_handle.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Aurel {

// Which signals a tracker follows for one kind of item: `connect` hooks the
// item's change signal (if it has one) to `onChanged` and the signal of its
// end to `onDestroyed`, and appends the handles. Components have no change
// signal of their own; their end is announced by their `entity` property,
// the last of their members to be destroyed. Other item types specialise this.
template <typename Item>
struct SceneGraphTrackerTraits {
    template <typename OnChanged, typename OnDestroyed>
    static void connect(Item& item, OnChanged&&, OnDestroyed&& onDestroyed,
                        std::vector<TarnBindings::ConnectionHandle>& handles) {
        handles.push_back(item.entity.destroyed.connect(std::forward<OnDestroyed>(onDestroyed)));
    }
};

template <>
struct SceneGraphTrackerTraits<Entity> {
    template <typename OnChanged, typename OnDestroyed>
    static void connect(Entity& entity, OnChanged&& onChanged, OnDestroyed&& onDestroyed,
                        std::vector<TarnBindings::ConnectionHandle>& handles) {
        handles.push_back(entity.entityChanged.connect(std::forward<OnChanged>(onChanged)));
        handles.push_back(entity.entityDestroyed.connect(std::forward<OnDestroyed>(onDestroyed)));
    }
};

// Collects, between two frames of its aspect, which items of one kind were
// tracked (added), reported a change (changed) or went away (removed), and
// sets its bit in the aspect's changes-pending word while it holds any. The
// aspect reads the lists once per frame and then calls clearChanges().
//
// An item that comes and goes before the aspect consumed the lists leaves no
// trace. The removed list holds the addresses of items that may no longer
// exist: they name what went away and must never be dereferenced.
template <typename AspectT, typename Item>
class SceneGraphTracker {
public:
    SceneGraphTracker(AspectT* aspect, std::uint32_t bit) noexcept
        : m_aspect(aspect)
        , m_bit(bit) {}
    virtual ~SceneGraphTracker() { disconnectAll(); }

    SceneGraphTracker(const SceneGraphTracker&) = delete;
    SceneGraphTracker& operator=(const SceneGraphTracker&) = delete;

    // False if the item is already tracked (or none).
    virtual bool track(Item* item) {
        if (!item) {
            return false;
        }
        const auto [it, inserted] = m_records.try_emplace(item);
        if (!inserted) {
            return false;
        }
        SceneGraphTrackerTraits<Item>::connect(
            *item, [this, item](auto&&...) { markChanged(item); }, [this, item](auto&&...) { untrack(item); },
            it->second.connections);
        it->second.inAdded = true;
        it->second.position = m_tracked.size();
        m_tracked.push_back(item);
        m_added.push_back(item);
        setPending();
        return true;
    }

    void untrack(Item* item) {
        const auto it = m_records.find(item);
        if (it == m_records.end()) {
            return;
        }
        Record record = std::move(it->second);
        m_records.erase(it);
        for (auto& connection : record.connections) {
            connection.disconnect();
        }
        // The last tracked item takes the place of the one that goes.
        if (record.position + 1 != m_tracked.size()) {
            Item* moved = m_tracked.back();
            m_tracked[record.position] = moved;
            m_records.find(moved)->second.position = record.position;
        }
        m_tracked.pop_back();
        if (record.inChanged) {
            eraseFrom(m_changed, item);
        }
        if (record.inAdded) {
            // Never seen by the aspect: no trace.
            eraseFrom(m_added, item);
            if (m_added.empty() && m_changed.empty() && m_removed.empty()) {
                clearPending();
            }
        } else {
            m_removed.push_back(item);
            setPending();
        }
    }

    void markChanged(Item* item) {
        const auto it = m_records.find(item);
        if (it == m_records.end()) {
            return;
        }
        // Not delivered yet: the aspect reads it whole when it takes the
        // addition, and a change on top would have it applied twice.
        if (it->second.inAdded) {
            return;
        }
        if (!it->second.inChanged) {
            it->second.inChanged = true;
            m_changed.push_back(item);
        }
        setPending();
    }

    // The aspect has consumed the lists: empties them (keeping their storage
    // for the next frame) and clears the bit.
    void clearChanges() {
        for (Item* item : m_added) {
            m_records.find(item)->second.inAdded = false;
        }
        for (Item* item : m_changed) {
            m_records.find(item)->second.inChanged = false;
        }
        m_added.clear();
        m_changed.clear();
        m_removed.clear();
        clearPending();
    }

    // Forgets everything: disconnects from every item and empties the lists.
    void clear() {
        disconnectAll();
        m_records.clear();
        m_tracked.clear();
        m_added.clear();
        m_changed.clear();
        m_removed.clear();
        clearPending();
    }

    bool isTracked(Item* item) const { return m_records.find(item) != m_records.end(); }

    AspectT* aspect() const noexcept { return m_aspect; }
    std::uint32_t bit() const noexcept { return m_bit; }

    // In tracking order.
    // In tracking order until an item goes: the last one then takes its place.
    const std::vector<Item*>& tracked() const noexcept { return m_tracked; }
    const std::vector<Item*>& added() const noexcept { return m_added; }
    const std::vector<Item*>& changed() const noexcept { return m_changed; }
    const std::vector<Item*>& removed() const noexcept { return m_removed; }

protected:
    // Keeps a further connection made for a tracked item, so that it is
    // dropped when the item is untracked.
    void recordConnection(Item* item, TarnBindings::ConnectionHandle connection) {
        const auto it = m_records.find(item);
        if (it == m_records.end()) {
            connection.disconnect();
            return;
        }
        it->second.connections.push_back(std::move(connection));
    }

private:
    struct Record {
        std::vector<TarnBindings::ConnectionHandle> connections;
        // Whether the item sits in m_added / m_changed, so that neither
        // marking nor untracking has to search the lists first.
        bool inAdded = false;
        bool inChanged = false;
        // Where the item sits in m_tracked.
        std::size_t position = 0;
    };

    static void eraseFrom(std::vector<Item*>& list, Item* item) {
        const auto it = std::find(list.begin(), list.end(), item);
        if (it != list.end()) {
            list.erase(it);
        }
    }

    void disconnectAll() {
        for (auto& [item, record] : m_records) {
            for (auto& connection : record.connections) {
                connection.disconnect();
            }
        }
    }

    void setPending() {
        if (m_aspect) {
            m_aspect->setChangesPending(m_bit);
        }
    }
    void clearPending() {
        if (m_aspect) {
            m_aspect->clearChangesPending(m_bit);
        }
    }

    AspectT* m_aspect;
    std::uint32_t m_bit;
    std::unordered_map<Item*, Record> m_records;
    std::vector<Item*> m_tracked;
    std::vector<Item*> m_changed;
    std::vector<Item*> m_removed;
    std::vector<Item*> m_added;
};

} // namespace Aurel

#pragma once

#include "TarnGpu/handle.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace TarnGpu {

// Generational storage for one kind of backend object. A removed slot keeps
// its stale object until it is reused, and its generation moves on so that
// every handle issued for the old object stops resolving.
template <typename T, typename H>
class Pool {
public:
    Handle<H> emplace(T&& object) {
        if (m_liveCount >= m_capacity) {
            m_capacity = m_capacity == 0 ? 1 : m_capacity * 2;
        }
        m_data.reserve(m_capacity);
        m_slots.reserve(m_capacity);
        m_freeIndices.reserve(m_capacity);
        ++m_liveCount;
        if (m_freeIndices.empty()) {
            m_data.push_back(std::move(object));
            m_slots.push_back(Slot{1, true});
            return Handle<H>(uint32_t(m_data.size() - 1), 1);
        }
        const uint32_t index = m_freeIndices.back();
        m_freeIndices.pop_back();
        m_slots[index].live = true;
        m_data[index] = std::move(object);
        return Handle<H>(index, m_slots[index].generation);
    }

    template <typename... Args>
    Handle<H> emplace(Args&&... args) {
        return emplace(T(std::forward<Args>(args)...));
    }

    T* get(const Handle<H>& handle) {
        if (handle.index() >= m_slots.size())
            return nullptr;
        const Slot& slot = m_slots[handle.index()];
        if (slot.generation != handle.generation() || !slot.live)
            return nullptr;
        return &m_data[handle.index()];
    }

    void remove(const Handle<H>& handle) {
        if (!get(handle))
            return;
        Slot& slot = m_slots[handle.index()];
        slot.live = false;
        ++slot.generation;
        m_freeIndices.push_back(handle.index());
        --m_liveCount;
    }

    uint32_t size() const noexcept { return m_liveCount; }
    uint32_t capacity() const noexcept { return m_capacity; }

    // Handles of every live object, for teardown and diagnostics.
    std::vector<Handle<H>> liveHandles() const {
        std::vector<Handle<H>> handles;
        for (uint32_t i = 0; i < m_slots.size(); ++i)
            if (m_slots[i].live)
                handles.push_back(Handle<H>(i, m_slots[i].generation));
        return handles;
    }

private:
    struct Slot {
        uint32_t generation;
        bool live;
    };

    std::vector<T> m_data;
    std::vector<Slot> m_slots;
    std::vector<uint32_t> m_freeIndices;
    uint32_t m_capacity = 1;
    uint32_t m_liveCount = 0;
};

} // namespace TarnGpu

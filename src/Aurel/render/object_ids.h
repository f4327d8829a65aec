#pragma once

#include "Aurel/render/address_index.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace Aurel::Render {

// What the render side keeps of a scene object from one frame to the next: a
// small index into dense arrays and the generation of that index, so that an
// id kept past its object's removal never names the object that takes its
// index next.
struct ObjectId {
    static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

    uint32_t index = kNone;
    uint32_t generation = 0;

    bool isValid() const noexcept { return index != kNone; }
    friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

// Issues the ids of one kind of scene object as the trackers deliver their
// additions and retires them with the removals. The object's address is only
// the key the hand-over looks the id up by: it is never read through here.
template <typename Object>
class ObjectIds {
public:
    // The id of `object`, issued now unless it has one already.
    ObjectId issue(const Object* object) {
        if (const uint32_t* found = m_ids.find(object))
            return ObjectId{.index = *found, .generation = m_generations[*found]};
        uint32_t index;
        if (!m_free.empty()) {
            index = m_free.back();
            m_free.pop_back();
        } else {
            index = uint32_t(m_generations.size());
            m_generations.push_back(0);
        }
        m_ids.tryEmplace(object, index);
        return ObjectId{.index = index, .generation = m_generations[index]};
    }

    // The id `object` holds; an invalid id when it holds none.
    ObjectId find(const Object* object) const {
        const uint32_t* found = m_ids.find(object);
        return found ? ObjectId{.index = *found, .generation = m_generations[*found]} : ObjectId{};
    }

    // Retires the id of `object` (an address, perhaps of a destroyed object)
    // and returns it; an invalid id when it held none.
    ObjectId retire(const Object* object) {
        const uint32_t* found = m_ids.find(object);
        if (!found)
            return {};
        const ObjectId id{.index = *found, .generation = m_generations[*found]};
        m_ids.erase(object);
        ++m_generations[id.index];
        m_free.push_back(id.index);
        return id;
    }

    // Whether `id` is the id of an object that holds it now.
    bool isLive(ObjectId id) const noexcept {
        return id.index < m_generations.size() && m_generations[id.index] == id.generation;
    }

    // Retires every id.
    void clear() {
        m_ids.forEach([this](const void*, uint32_t index) {
            ++m_generations[index];
            m_free.push_back(index);
        });
        m_ids.clear();
    }

    // One more than the largest index ever issued: the size dense arrays
    // indexed by these ids need.
    uint32_t indexCount() const noexcept { return uint32_t(m_generations.size()); }
    std::size_t size() const noexcept { return m_ids.size(); }

private:
    // The index of each object's id; its generation is the index's own.
    AddressIndex m_ids;
    std::vector<uint32_t> m_generations;
    std::vector<uint32_t> m_free;
};

} // namespace Aurel::Render

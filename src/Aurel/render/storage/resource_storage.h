#pragma once

#include "Aurel/render/object_ids.h"

#include <algorithm>
#include <memory>
#include <spdlog/spdlog.h>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Aurel {
class Renderer;
}

namespace Aurel::Render {

// One GPU resource per scene object, found by the object's address. A removed
// object may already be gone, so its address is only ever used as a key.
// Resources keep their address while they live: users may hold pointers to
// them until the object is removed. Storages whose resources the render
// algorithm names from one frame to the next (meshes, materials) also issue
// an id per object, which finds the resource without the object's address
// and finds nothing once the object was removed.
template <typename Object, typename Resource>
class ResourceStorage {
public:
    explicit ResourceStorage(Renderer& renderer)
        : m_renderer(&renderer) {}
    ResourceStorage(const ResourceStorage&) = delete;
    ResourceStorage& operator=(const ResourceStorage&) = delete;

    Resource* find(const Object* object) const {
        const auto it = m_resources.find(object);
        return it == m_resources.end() ? nullptr : it->second.get();
    }
    // Null when `id` was retired (its object was removed) or never issued.
    Resource* find(ObjectId id) const { return m_ids.isLive(id) ? m_resourcesById[id.index] : nullptr; }
    // The id of `object`'s resource; invalid when it has none or the storage
    // issues no ids.
    ObjectId idOf(const Object* object) const { return m_ids.find(object); }
    size_t size() const noexcept { return m_resources.size(); }
    const std::unordered_map<const Object*, std::unique_ptr<Resource>>& resources() const noexcept {
        return m_resources;
    }

protected:
    ~ResourceStorage() = default;

    // Logs that an update or removal found nothing to act on.
    void warnMissing(const std::shared_ptr<spdlog::logger>& logger, std::string_view kind,
                     std::string_view name) const {
        logger->warn("Unable to find renderer resource for {} {}", kind, name);
    }

    void issueId(const Object* object, Resource* resource) {
        const ObjectId id = m_ids.issue(object);
        if (m_resourcesById.size() < m_ids.indexCount())
            m_resourcesById.resize(m_ids.indexCount(), nullptr);
        m_resourcesById[id.index] = resource;
    }
    void retireId(const Object* object) {
        const ObjectId id = m_ids.retire(object);
        if (id.isValid())
            m_resourcesById[id.index] = nullptr;
    }
    void retireAllIds() {
        m_ids.clear();
        std::fill(m_resourcesById.begin(), m_resourcesById.end(), nullptr);
    }

    Renderer* m_renderer;
    std::unordered_map<const Object*, std::unique_ptr<Resource>> m_resources;
    ObjectIds<Object> m_ids;
    std::vector<Resource*> m_resourcesById;
};

} // namespace Aurel::Render

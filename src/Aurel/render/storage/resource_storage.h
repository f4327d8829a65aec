#pragma once

#include <memory>
#include <spdlog/spdlog.h>
#include <string_view>
#include <unordered_map>

namespace Aurel {
class Renderer;
}

namespace Aurel::Render {

// One GPU resource per scene object, found by the object's address. A removed
// object may already be gone, so its address is only ever used as a key.
// Resources keep their address while they live: users may hold pointers to
// them until the object is removed.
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

    Renderer* m_renderer;
    std::unordered_map<const Object*, std::unique_ptr<Resource>> m_resources;
};

} // namespace Aurel::Render

/*
 * Keeps one GPU record per light, keyed by the light's address, with a second list that remembers
 * arrival order. add() and update() copy the record afresh from the light, while remove() and
 * releaseAll() treat the light as a bare address. Map and list must hold the same lights.
 */
#include "Aurel/render/storage/light_storage.h"

#include "Aurel/core/entity.h"
#include "TarnFoundation/logging.h"

#include <algorithm>
#include <fmt/format.h>

namespace Aurel::Render {

LightStorage::LightStorage(Renderer& renderer)
    : ResourceStorage(renderer)
    , m_logger(TarnFoundation::createLogger("renderer", spdlog::level::debug)) {}

void LightStorage::add(Light* light) {
    auto& slot = m_resources[light];
    // Adding a light twice refreshes its record but leaves it at its first place in the order.
    if (!slot) {
        slot = std::make_unique<LightResource>();
        m_order.push_back(light);
    }
    slot->record = light->gpuRecord();
}

void LightStorage::update(Light* light) {
    LightResource* resource = find(light);
    if (!resource) {
        const Entity* entity = light->entity.get();
        m_logger->warn("Unable to find renderer resource for Light attached to {}",
                       entity ? entity->objectName() : std::string());
        return;
    }
    resource->record = light->gpuRecord();
}

void LightStorage::remove(const Light* light) {
    if (m_resources.erase(light) == 0) {
        // The light and its entity may be gone: only its address is known.
        m_logger->warn("Unable to find renderer resource for Light attached to {}", fmt::ptr(light));
        return;
    }
    std::erase(m_order, light);
}

void LightStorage::releaseAll() {
    m_resources.clear();
    m_order.clear();
}

} // namespace Aurel::Render

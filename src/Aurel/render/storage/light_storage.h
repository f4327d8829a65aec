#pragma once

#include "Aurel/scene/light.h"
#include "Aurel/render/storage/resource_storage.h"

#include <vector>

namespace Aurel::Render {

struct LightResource {
    Light::GpuRecord record;
};

// The 80-byte record of every light, rebuilt from its properties when it is
// added or changes; the render algorithm fills in the world position.
class LightStorage : public ResourceStorage<Light, LightResource> {
public:
    explicit LightStorage(Renderer& renderer);

    void add(Light* light);
    void update(Light* light);
    void remove(const Light* light);
    void releaseAll();

    // In the order the lights arrived.
    const std::vector<Light*>& lights() const noexcept { return m_order; }

private:
    std::shared_ptr<spdlog::logger> m_logger;
    std::vector<Light*> m_order;
};

} // namespace Aurel::Render

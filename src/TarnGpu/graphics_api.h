#pragma once

#include "TarnGpu/adapter_options.h"

#include <memory>

namespace TarnGpu {

class Instance;
class ResourceManager;

// Entry point of the layer: owns the resource manager of one backend.
class GraphicsApi {
public:
    virtual ~GraphicsApi();

    Instance createInstance(const InstanceOptions& options = {});
    ResourceManager* resourceManager() const noexcept { return m_resourceManager.get(); }

protected:
    explicit GraphicsApi(std::unique_ptr<ResourceManager> resourceManager);

private:
    std::unique_ptr<ResourceManager> m_resourceManager;
};

} // namespace TarnGpu

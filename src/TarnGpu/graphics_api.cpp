/*
 * Connects the API entry point to its resource manager and creates instances through it.
 */
#include "TarnGpu/graphics_api.h"

#include "TarnGpu/instance.h"
#include "TarnGpu/resource_manager.h"

namespace TarnGpu {

namespace detail {
ResourceManager* resourceManagerOf(GraphicsApi* api) {
    return api->resourceManager();
}
} // namespace detail

GraphicsApi::GraphicsApi(std::unique_ptr<ResourceManager> resourceManager)
    : m_resourceManager(std::move(resourceManager)) {}

// Defined here because destroying the unique_ptr needs the complete ResourceManager type.
GraphicsApi::~GraphicsApi() = default;

Instance GraphicsApi::createInstance(const InstanceOptions& options) {
    // The device handle is empty, as an instance exists before any device.
    return Instance(this, {}, m_resourceManager->createInstance(options));
}

} // namespace TarnGpu

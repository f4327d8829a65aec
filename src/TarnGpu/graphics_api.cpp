/*
 * Connects front-end wrappers to the ResourceManager owned by GraphicsApi, and logs calls made
 * through handles that no longer resolve.
 */
#include "TarnGpu/graphics_api.h"

#include "TarnGpu/instance.h"
#include "TarnGpu/resource_manager.h"
#include "TarnGpu/utils/logging.h"

namespace TarnGpu {

namespace detail {
ResourceManager* resourceManagerOf(GraphicsApi* api) {
    return api->resourceManager();
}

void reportDeadHandle(const char* operation) {
    Logger::logger()->error("{} called on an object that was deleted, or whose device or instance was",
                            operation);
}
} // namespace detail

GraphicsApi::GraphicsApi(std::unique_ptr<ResourceManager> resourceManager)
    : m_resourceManager(std::move(resourceManager)) {}

// Defaulted here because unique_ptr needs the complete ResourceManager type to delete it, and the
// header only declares it.
GraphicsApi::~GraphicsApi() = default;

Instance GraphicsApi::createInstance(const InstanceOptions& options) {
    return Instance(this, {}, m_resourceManager->createInstance(options));
}

} // namespace TarnGpu

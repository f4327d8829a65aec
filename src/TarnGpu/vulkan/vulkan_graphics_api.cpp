/*
 * Connects the general graphics API front end to the Vulkan resource manager and wraps instances
 * and surfaces made elsewhere in front-end objects. The adopting methods register the raw Vulkan
 * object with the manager, then return a wrapper around the resulting handle.
 */
#include "TarnGpu/vulkan/vulkan_graphics_api.h"

#include "TarnGpu/vulkan/vulkan_resource_manager.h"

namespace TarnGpu {

VulkanGraphicsApi::VulkanGraphicsApi()
    : GraphicsApi(std::make_unique<VulkanResourceManager>()) {}

VulkanGraphicsApi::~VulkanGraphicsApi() = default;

VulkanResourceManager* VulkanGraphicsApi::vulkanResourceManager() const {
    // The cast holds because the constructor gives the base class a VulkanResourceManager.
    return static_cast<VulkanResourceManager*>(resourceManager());
}

Instance VulkanGraphicsApi::adoptInstance(VkInstance instance, std::vector<std::string> enabledExtensions) {
    auto* manager = vulkanResourceManager();
    return Instance(this, {}, manager->adoptInstance(instance, std::move(enabledExtensions)));
}

Surface VulkanGraphicsApi::adoptSurface(VkSurfaceKHR surface, const Handle<Instance_t>& instanceHandle) {
    auto* manager = vulkanResourceManager();
    const VulkanInstance* instance = manager->getInstance(instanceHandle);
    if (!instance)
        return {};
    return Surface(this, {}, manager->adoptSurface(surface, instance->instance));
}

} // namespace TarnGpu

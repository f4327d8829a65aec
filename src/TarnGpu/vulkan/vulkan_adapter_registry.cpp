/*
 * Wraps a physical device in an adapter object that points back to the manager, and stores it
 * under a handle.
 */
#include "TarnGpu/vulkan/vulkan_adapter_registry.h"

#include "TarnGpu/vulkan/vulkan_resource_manager.h"

namespace TarnGpu {

Handle<Adapter_t> VulkanAdapterRegistry::create(const Handle<Instance_t>& instance,
                                                VkPhysicalDevice physicalDevice) {
    return emplace(VulkanAdapter(&m_manager, physicalDevice, instance));
}

void VulkanAdapterRegistry::deleteObject(const Handle<Adapter_t>& handle) {
    // A plain remove is enough, since Vulkan has no destroy call for a physical device.
    remove(handle);
}

} // namespace TarnGpu

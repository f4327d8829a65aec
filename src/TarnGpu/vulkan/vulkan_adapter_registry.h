#pragma once

#include "TarnGpu/vulkan/vulkan_adapter.h"
#include "TarnGpu/vulkan/vulkan_registry.h"

namespace TarnGpu {

// An instance's adapters are found once and go with the instance.
class VulkanAdapterRegistry : public VulkanRegistry<VulkanAdapter, Adapter_t> {
public:
    using VulkanRegistry::VulkanRegistry;

    Handle<Adapter_t> create(const Handle<Instance_t>& instance, VkPhysicalDevice physicalDevice);
    void deleteObject(const Handle<Adapter_t>& handle);
};

} // namespace TarnGpu

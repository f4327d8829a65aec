/*
 * Declares the registry that allocates bind groups against an existing layout, keeps them under
 * handles and gives their descriptor sets back to the pool they came from.
 */
#pragma once

#include "TarnGpu/bind_group_options.h"
#include "TarnGpu/vulkan/vulkan_bind_group.h"
#include "TarnGpu/vulkan/vulkan_registry.h"

namespace TarnGpu {

class VulkanDevice;

class VulkanBindGroupRegistry : public VulkanRegistry<VulkanBindGroup, BindGroup_t> {
public:
    using VulkanRegistry::VulkanRegistry;

    Handle<BindGroup_t> create(const Handle<Device_t>& device, const BindGroupOptions& options);
    void deleteObject(const Handle<BindGroup_t>& handle);
    void destroy(VulkanDevice& device, VulkanBindGroup& bindGroup);
};

} // namespace TarnGpu

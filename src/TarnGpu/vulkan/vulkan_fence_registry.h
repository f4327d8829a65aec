/*
 * Declares the registry that makes fences from options and hands out handles to them, with
 * deletion by handle kept apart from destroying the Vulkan objects.
 */
#pragma once

#include "TarnGpu/sync_options.h"
#include "TarnGpu/vulkan/vulkan_fence.h"
#include "TarnGpu/vulkan/vulkan_registry.h"

namespace TarnGpu {

class VulkanDevice;

class VulkanFenceRegistry : public VulkanRegistry<VulkanFence, Fence_t> {
public:
    using VulkanRegistry::VulkanRegistry;

    Handle<Fence_t> create(const Handle<Device_t>& device, const FenceOptions& options);
    void deleteObject(const Handle<Fence_t>& handle);
    void destroy(VulkanDevice& device, VulkanFence& fence);
};

} // namespace TarnGpu

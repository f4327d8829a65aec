/*
 * Declares the registry that makes semaphores from options and hands out handles to them, with
 * deletion by handle kept apart from the destruction of the Vulkan objects themselves.
 */
#pragma once

#include "TarnGpu/sync_options.h"
#include "TarnGpu/vulkan/vulkan_registry.h"
#include "TarnGpu/vulkan/vulkan_resources.h"

namespace TarnGpu {

class VulkanDevice;

class VulkanGpuSemaphoreRegistry : public VulkanRegistry<VulkanGpuSemaphore, GpuSemaphore_t> {
public:
    using VulkanRegistry::VulkanRegistry;

    Handle<GpuSemaphore_t> create(const Handle<Device_t>& device, const GpuSemaphoreOptions& options);
    void deleteObject(const Handle<GpuSemaphore_t>& handle);
    void destroy(VulkanDevice& device, VulkanGpuSemaphore& semaphore);
};

} // namespace TarnGpu

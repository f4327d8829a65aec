/*
 * Declares the registry that allocates command buffers for a queue, keeps them under handles and
 * frees them; an invalid queue handle means the device's first queue, not an error.
 */
#pragma once

#include "TarnGpu/gpu_core.h"
#include "TarnGpu/vulkan/vulkan_command_buffer.h"
#include "TarnGpu/vulkan/vulkan_registry.h"

namespace TarnGpu {

class VulkanDevice;

class VulkanCommandBufferRegistry : public VulkanRegistry<VulkanCommandBuffer, CommandBuffer_t> {
public:
    using VulkanRegistry::VulkanRegistry;

    Handle<CommandBuffer_t> create(const Handle<Device_t>& device, const Handle<Queue_t>& queue,
                                   CommandBufferLevel level);
    void deleteObject(const Handle<CommandBuffer_t>& handle);
    void destroy(VulkanDevice& device, VulkanCommandBuffer& commandBuffer);
};

} // namespace TarnGpu

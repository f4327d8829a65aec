/*
 * Holds a Vulkan command buffer along with the pool it must be freed to, its level and its device;
 * begin has to succeed before commands are recorded, and finish closes the recording.
 */
#pragma once

#include "TarnGpu/api/api_objects.h"

#include <vulkan/vulkan.h>

namespace TarnGpu {

class VulkanCommandBuffer : public ApiCommandBuffer {
public:
    VulkanCommandBuffer() = default;

    GpuResult begin() override;
    GpuResult finish() override;

    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
    VkCommandPool commandPool = VK_NULL_HANDLE;
    VkDevice vkDevice = VK_NULL_HANDLE;
    CommandBufferLevel level = CommandBufferLevel::Primary;
    Handle<Device_t> device;
};

} // namespace TarnGpu

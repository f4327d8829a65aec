/*
 * Starts and ends recording of one Vulkan command buffer, logging failures and returning the
 * Vulkan result as a GpuResult.
 */
#include "TarnGpu/vulkan/vulkan_command_buffer.h"

#include "TarnGpu/utils/logging.h"

namespace TarnGpu {

GpuResult VulkanCommandBuffer::begin() {
    VkCommandBufferInheritanceInfo inheritance{VK_STRUCTURE_TYPE_COMMAND_BUFFER_INHERITANCE_INFO};
    VkCommandBufferBeginInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    // One-time submit means the buffer must be recorded again before it can be submitted a second
    // time.
    info.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    // Vulkan requires inheritance info for a secondary buffer, even when it names no render pass,
    // as here.
    if (level == CommandBufferLevel::Secondary)
        info.pInheritanceInfo = &inheritance;
    const VkResult result = vkBeginCommandBuffer(commandBuffer, &info);
    if (result != VK_SUCCESS)
        Logger::logger()->error("Unable to begin command buffer recording: {}", int(result));
    // The number is passed on unchanged, so GpuResult must keep the values of VkResult.
    return static_cast<GpuResult>(result);
}

GpuResult VulkanCommandBuffer::finish() {
    const VkResult result = vkEndCommandBuffer(commandBuffer);
    if (result != VK_SUCCESS)
        Logger::logger()->error("Unable to end command buffer recording: {}", int(result));
    return static_cast<GpuResult>(result);
}

} // namespace TarnGpu

/*
 * Waits on, resets and polls a Vulkan fence. Both ways of seeing it signalled, a successful wait
 * and a status query, report to the resource manager through fenceSignalled, while a reset clears
 * the pending serial.
 */
#include "TarnGpu/vulkan/vulkan_fence.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

#include <limits>

namespace TarnGpu {

GpuResult VulkanFence::wait() {
    const VkResult result =
        vkWaitForFences(vkDevice, 1, &fence, VK_TRUE, std::numeric_limits<uint64_t>::max());
    // With the longest possible timeout, anything but success is in practice an error, and then no
    // progress may be reported.
    if (result == VK_SUCCESS)
        resourceManager->fenceSignalled(*this);
    else
        Logger::logger()->error("Unable to wait for a fence: {}", int(result));
    return static_cast<GpuResult>(result);
}

GpuResult VulkanFence::reset() {
    const VkResult result = vkResetFences(vkDevice, 1, &fence);
    if (result != VK_SUCCESS)
        Logger::logger()->error("Unable to reset a fence: {}", int(result));
    // Whatever it was to signal, a reset fence no longer tells.
    pendingSerial = 0;
    return static_cast<GpuResult>(result);
}

FenceStatus VulkanFence::status() {
    switch (vkGetFenceStatus(vkDevice, fence)) {
    case VK_SUCCESS:
        resourceManager->fenceSignalled(*this);
        return FenceStatus::Signalled;
    case VK_NOT_READY:
        return FenceStatus::Unsignalled;
    default:
        return FenceStatus::Error;
    }
}

} // namespace TarnGpu

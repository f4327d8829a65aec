/*
 * Blocks on, resets and polls one Vulkan fence through the device stored beside it.
 */
#include "TarnGpu/vulkan/vulkan_fence.h"

#include <limits>

namespace TarnGpu {

void VulkanFence::wait() {
    vkWaitForFences(vkDevice, 1, &fence, VK_TRUE, std::numeric_limits<uint64_t>::max());
}

void VulkanFence::reset() {
    vkResetFences(vkDevice, 1, &fence);
}

FenceStatus VulkanFence::status() {
    switch (vkGetFenceStatus(vkDevice, fence)) {
    case VK_SUCCESS:
        return FenceStatus::Signalled;
    case VK_NOT_READY:
        return FenceStatus::Unsignalled;
    // Any other result, such as a lost device, is reported as Error.
    default:
        return FenceStatus::Error;
    }
}

} // namespace TarnGpu

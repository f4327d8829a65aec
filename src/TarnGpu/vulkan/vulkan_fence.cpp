#include "TarnGpu/vulkan/vulkan_fence.h"

#include "TarnGpu/vulkan/vulkan_resource_manager.h"

#include <limits>

namespace TarnGpu {

void VulkanFence::wait() {
    if (vkWaitForFences(vkDevice, 1, &fence, VK_TRUE, std::numeric_limits<uint64_t>::max()) == VK_SUCCESS)
        resourceManager->fenceSignalled(*this);
}

void VulkanFence::reset() {
    vkResetFences(vkDevice, 1, &fence);
    // Whatever it was to signal, a reset fence no longer tells.
    pendingSerial = 0;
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

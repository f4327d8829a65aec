/*
 * Pairs a Vulkan fence with the device its calls need and an optional external handle.
 */
#pragma once

#include "TarnGpu/api/api_objects.h"

#include <vulkan/vulkan.h>

namespace TarnGpu {

class VulkanFence : public ApiFence {
public:
    VulkanFence() = default;

    void wait() override;
    void reset() override;
    FenceStatus status() override;
    int externalFenceHandle() const override { return externalHandle; }

    VkFence fence = VK_NULL_HANDLE;
    VkDevice vkDevice = VK_NULL_HANDLE;
    Handle<Device_t> device;
    // Stays -1 until a handle is stored here.
    int externalHandle = -1;
};

} // namespace TarnGpu

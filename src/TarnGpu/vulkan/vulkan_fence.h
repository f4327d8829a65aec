#pragma once

#include "TarnGpu/api/api_objects.h"

#include <vulkan/vulkan.h>

namespace TarnGpu {

class VulkanResourceManager;

class VulkanFence : public ApiFence {
public:
    VulkanFence() = default;

    GpuResult wait() override;
    GpuResult reset() override;
    FenceStatus status() override;
    int externalFenceHandle() const override { return externalHandle; }

    VulkanResourceManager* resourceManager = nullptr;
    VkFence fence = VK_NULL_HANDLE;
    VkDevice vkDevice = VK_NULL_HANDLE;
    Handle<Device_t> device;
    Handle<Fence_t> self;
    int externalHandle = -1;
    // The submission that will signal the fence (serial 0: none known), so
    // that seeing it signalled tells how far the GPU got.
    uint64_t pendingSerial = 0;
    Handle<Queue_t> pendingQueue;
};

} // namespace TarnGpu

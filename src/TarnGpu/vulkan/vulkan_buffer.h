/*
 * Describes one GPU buffer together with its memory; it has no destructor, so the resource manager
 * destroys it.
 */
#pragma once

#include "TarnGpu/api/api_objects.h"
#include "TarnGpu/vulkan/vulkan_memory_allocator.h"

#include <vulkan/vulkan.h>

namespace TarnGpu {

class VulkanBuffer : public ApiBuffer {
public:
    VulkanBuffer() = default;

    void* map() override;
    void unmap() override;
    void invalidate() override;
    void flush() override;
    int externalMemoryHandle() const override { return externalFd; }

    VkBuffer buffer = VK_NULL_HANDLE;
    MemoryAllocation* allocation = nullptr;
    // Destruction goes back through this allocator, because a device can have two.
    VulkanMemoryAllocator* allocator = nullptr;
    Handle<Device_t> device;
    uint64_t size = 0;
    BufferUsageFlags usage;
    void* mapped = nullptr;
    int externalFd = -1; // owned; closed with the buffer
};

} // namespace TarnGpu

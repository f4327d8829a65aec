/*
 * Declares the texture record, used both for images with their own memory and for wrappers around
 * swapchain images.
 */
#pragma once

#include "TarnGpu/api/api_objects.h"
#include "TarnGpu/vulkan/vulkan_memory_allocator.h"

#include <vulkan/vulkan.h>

namespace TarnGpu {

class VulkanTexture : public ApiTexture {
public:
    VulkanTexture() = default;

    void* map() override;
    void unmap() override;
    SubresourceLayout getSubresourceLayout(TextureAspectFlagBits aspect, uint32_t mipLevel,
                                           uint32_t arrayLayer) const override;
    int externalMemoryHandle() const override { return externalFd; }

    VkImage image = VK_NULL_HANDLE;
    // Kept beside the handle so that layout queries need no manager.
    VkDevice vkDevice = VK_NULL_HANDLE;
    MemoryAllocation* allocation = nullptr; // null for swapchain images
    VulkanMemoryAllocator* allocator = nullptr;
    Handle<Device_t> device;
    Format format = Format::UNDEFINED;
    Extent3D extent;
    uint32_t mipLevels = 1;
    uint32_t arrayLayers = 1;
    TextureUsageFlags usage;
    // When set, the image goes with its swapchain and must not be destroyed separately.
    bool ownedBySwapchain = false;
    void* mapped = nullptr;
    // Stays -1 while there is no external descriptor.
    int externalFd = -1;
};

} // namespace TarnGpu

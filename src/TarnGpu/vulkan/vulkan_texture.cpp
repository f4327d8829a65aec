/*
 * Maps a texture's memory for the CPU and reports where a subresource lies in it.
 */
#include "TarnGpu/vulkan/vulkan_texture.h"

#include "TarnGpu/utils/logging.h"

namespace TarnGpu {

void* VulkanTexture::map() {
    // Swapchain images have no allocation of their own, so there is nothing to map.
    if (!allocation)
        return nullptr;
    void* data = nullptr;
    const VkResult result = allocator->map(allocation, &data);
    if (result != VK_SUCCESS) {
        Logger::logger()->error("Unable to map texture memory: {}", int(result));
        return nullptr;
    }
    mapped = data;
    return data;
}

void VulkanTexture::unmap() {
    if (!mapped || !allocation)
        return;
    allocator->unmap(allocation);
    // The allocation counts its mappings. If one remains after this unmap, the pointer is still
    // valid and is kept.
    if (allocation->mapCount == 0)
        mapped = nullptr;
}

SubresourceLayout VulkanTexture::getSubresourceLayout(TextureAspectFlagBits aspect, uint32_t mipLevel,
                                                      uint32_t arrayLayer) const {
    // Vulkan expects exactly one aspect bit here, not a combination.
    VkImageSubresource subresource{static_cast<VkImageAspectFlags>(aspect), mipLevel, arrayLayer};
    VkSubresourceLayout layout{};
    vkGetImageSubresourceLayout(vkDevice, image, &subresource, &layout);
    return {layout.offset, layout.size, layout.rowPitch, layout.arrayPitch, layout.depthPitch};
}

} // namespace TarnGpu

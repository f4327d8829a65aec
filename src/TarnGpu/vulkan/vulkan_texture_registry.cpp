/*
 * Creates Vulkan images with memory behind them and stores them as texture records. create picks
 * one of the device's two allocators, describes the image and, for an exportable one, also asks
 * for a file descriptor to its memory. The record keeps the allocator, because destroy must give
 * the image back to the one it came from. Textures flagged ownedBySwapchain pass through
 * deleteObject and destroy untouched.
 */
#include "TarnGpu/vulkan/vulkan_texture_registry.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_enums.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

namespace TarnGpu {

Handle<Texture_t> VulkanTextureRegistry::create(const Handle<Device_t>& deviceHandle,
                                                const TextureOptions& options) {
    VulkanDevice* device = m_manager.getDevice(deviceHandle);
    if (!device) {
        Logger::logger()->error("Error when creating image: {}", int(VK_ERROR_INITIALIZATION_FAILED));
        return {};
    }
    const bool exportable = bool(options.externalMemoryHandleType);
    // Exportable images use an allocator of their own. Either pointer may be null, and the request
    // then ends with an empty handle.
    VulkanMemoryAllocator* allocator = exportable ? device->externalAllocator.get() : device->allocator.get();
    if (!allocator) {
        Logger::logger()->error("Error when creating image: {}", int(VK_ERROR_FEATURE_NOT_PRESENT));
        return {};
    }

    VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    // Vulkan allows cube views only on images made with this flag. It also wants a square extent
    // and at least six layers, which the caller has to supply in the options.
    if (options.type == TextureType::TextureTypeCube)
        info.flags |= VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;
    info.imageType = textureTypeToVkImageType(options.type);
    info.format = static_cast<VkFormat>(options.format);
    info.extent = {options.extent.width, options.extent.height, options.extent.depth};
    info.mipLevels = options.mipLevels;
    info.arrayLayers = options.arrayLayers;
    info.samples = static_cast<VkSampleCountFlagBits>(options.samples);
    info.tiling = static_cast<VkImageTiling>(options.tiling);
    info.usage = options.usage.toInt();
    info.sharingMode = static_cast<VkSharingMode>(options.sharingMode);
    info.queueFamilyIndexCount = uint32_t(options.queueTypeIndices.size());
    info.pQueueFamilyIndices = options.queueTypeIndices.data();
    info.initialLayout = static_cast<VkImageLayout>(options.initialLayout);
    // Declared outside the if because info.pNext points to it until createImage returns; inside
    // the block it would be gone by then.
    VkExternalMemoryImageCreateInfo externalInfo{VK_STRUCTURE_TYPE_EXTERNAL_MEMORY_IMAGE_CREATE_INFO};
    if (exportable) {
        externalInfo.handleTypes = options.externalMemoryHandleType.toInt();
        info.pNext = &externalInfo;
    }

    VkImage image = VK_NULL_HANDLE;
    MemoryAllocation* allocation = nullptr;
    const VkResult result =
        allocator->createImage(info, options.memoryUsage, exportable, &image, &allocation);
    if (result != VK_SUCCESS) {
        Logger::logger()->error("Error when creating image: {}", int(result));
        return {};
    }
    device->setObjectName(VK_OBJECT_TYPE_IMAGE, uint64_t(image), options.label);

    VulkanTexture texture;
    texture.image = image;
    texture.vkDevice = device->device;
    texture.allocation = allocation;
    texture.allocator = allocator;
    texture.device = deviceHandle;
    texture.format = options.format;
    texture.extent = options.extent;
    texture.mipLevels = options.mipLevels;
    texture.arrayLayers = options.arrayLayers;
    texture.usage = options.usage;
    // Each successful call gives the application a new descriptor to own, which destroy later
    // passes to closeExternalHandle.
    if (exportable && device->vkGetMemoryFdKHR) {
        VkMemoryGetFdInfoKHR fdInfo{VK_STRUCTURE_TYPE_MEMORY_GET_FD_INFO_KHR};
        fdInfo.memory = allocation->memory;
        fdInfo.handleType = VK_EXTERNAL_MEMORY_HANDLE_TYPE_OPAQUE_FD_BIT;
        // A failed export does not fail the texture: it is still returned, with externalFd at -1.
        if (device->vkGetMemoryFdKHR(device->device, &fdInfo, &texture.externalFd) != VK_SUCCESS)
            texture.externalFd = -1;
    }
    return emplace(std::move(texture));
}

void VulkanTextureRegistry::deleteObject(const Handle<Texture_t>& handle) {
    // A swapchain's image belongs to the swapchain and goes with it.
    if (const VulkanTexture* texture = get(handle); texture && texture->ownedBySwapchain)
        return;
    m_manager.deleteChild(*this, handle);
}

void VulkanTextureRegistry::destroy(VulkanDevice&, VulkanTexture& texture) {
    // The image goes with vkDestroySwapchainKHR, so destroying it here as well would free it
    // twice.
    if (texture.ownedBySwapchain)
        return;
    closeExternalHandle(texture.externalFd);
    // Unmapping needs the allocation, so it has to come before destroyImage gives that up.
    if (texture.mapped)
        texture.allocator->unmap(texture.allocation);
    texture.mapped = nullptr;
    texture.allocator->destroyImage(texture.image, texture.allocation);
}

} // namespace TarnGpu

/*
 * Exposes a swapchain's images as textures and acquires the next image to render to. Both methods
 * resolve the device handle first and log an error if that fails. The index an acquire writes
 * refers to the order in which Vulkan lists the images, which is also the order of the handles
 * getTextures returns.
 */
#include "TarnGpu/vulkan/vulkan_swapchain.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_enums.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

#include <limits>

namespace TarnGpu {

std::vector<Handle<Texture_t>> VulkanSwapchain::getTextures() {
    const VulkanDevice* vulkanDevice = resourceManager->getDevice(device);
    if (!vulkanDevice) {
        Logger::logger()->error("Could not find a valid device");
        return {};
    }
    // The first call only asks for the number of images, which sizes the array the second call
    // fills.
    uint32_t count = 0;
    vkGetSwapchainImagesKHR(vulkanDevice->device, swapchain, &count, nullptr);
    std::vector<VkImage> images(count);
    vkGetSwapchainImagesKHR(vulkanDevice->device, swapchain, &count, images.data());

    std::vector<Handle<Texture_t>> handles;
    for (uint32_t i = 0; i < count; ++i) {
        VulkanTexture texture;
        texture.image = images[i];
        texture.vkDevice = vulkanDevice->device;
        texture.device = device;
        texture.format = format;
        texture.extent = {extent.width, extent.height, 1};
        texture.arrayLayers = layers;
        texture.usage = usage;
        // Marks the image as belonging to the swapchain: Vulkan frees it along with the swapchain,
        // and it must not be destroyed on its own.
        texture.ownedBySwapchain = true;
        handles.push_back(resourceManager->insertTexture(std::move(texture)));
    }
    textures.insert(textures.end(), handles.begin(), handles.end());
    return handles;
}

PresentResult VulkanSwapchain::getNextImageIndex(uint32_t& imageIndex,
                                                 const Handle<GpuSemaphore_t>& semaphore) {
    const VulkanDevice* vulkanDevice = resourceManager->getDevice(device);
    if (!vulkanDevice) {
        Logger::logger()->error("Could not find a valid device");
        return PresentResult::DeviceLost;
    }
    // Nothing else would tell when the image is free to be written: Vulkan
    // requires a semaphore or a fence, and the acquire takes no fence.
    const VulkanGpuSemaphore* acquired = resourceManager->getGpuSemaphore(semaphore);
    if (!acquired) {
        Logger::logger()->error("Cannot acquire a swapchain image without a valid semaphore to signal");
        return PresentResult::InvalidArgument;
    }
    const VkSemaphore vkSemaphore = acquired->semaphore;
    // The longest timeout makes this wait until an image is available. The index can come back
    // before the image is ready for use, so work that writes to it must wait on the semaphore.
    const VkResult result =
        vkAcquireNextImageKHR(vulkanDevice->device, swapchain, std::numeric_limits<uint64_t>::max(),
                              vkSemaphore, VK_NULL_HANDLE, &imageIndex);
    return vkResultToPresentResult(result);
}

} // namespace TarnGpu

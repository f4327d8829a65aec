/*
 * Turns swapchain options into a VkSwapchainKHR and stores it under a handle. create resolves the
 * device and surface, fits the extent to the surface, makes the Vulkan object and records it with
 * the extent that was really used. deleteObject removes the texture wrappers and passes the handle
 * to the resource manager's deleteChild, while destroy makes the Vulkan call that ends the
 * swapchain.
 */
#include "TarnGpu/vulkan/vulkan_swapchain_registry.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

#include <algorithm>

namespace TarnGpu {

Handle<Swapchain_t> VulkanSwapchainRegistry::create(const Handle<Device_t>& deviceHandle,
                                                    const SwapchainOptions& options) {
    VulkanDevice* device = m_manager.getDevice(deviceHandle);
    VulkanSurface* surface = m_manager.getSurface(options.surface);
    if (!device || !surface) {
        Logger::logger()->error("Error when creating swapchain: {}", int(VK_ERROR_INITIALIZATION_FAILED));
        return {};
    }
    VkSwapchainCreateInfoKHR info{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
    info.surface = surface->surface;
    info.minImageCount = options.minImageCount;
    info.imageFormat = static_cast<VkFormat>(options.format);
    info.imageColorSpace = static_cast<VkColorSpaceKHR>(options.colorSpace);
    info.imageExtent = {options.imageExtent.width, options.imageExtent.height};
    // The window may have changed size since the caller asked for the
    // surface's extent; an extent outside the surface's current limits is not
    // a valid swapchain.
    if (const VulkanAdapter* adapter = m_manager.getAdapter(device->adapter)) {
        VkSurfaceCapabilitiesKHR caps{};
        if (vkGetPhysicalDeviceSurfaceCapabilitiesKHR(adapter->physicalDevice, surface->surface, &caps) ==
            VK_SUCCESS) {
            // With surface limits of 800x600 for both minimum and maximum, a request for 1920x1080
            // becomes 800x600. If the query fails, the requested extent goes to Vulkan unchanged.
            info.imageExtent.width =
                std::clamp(info.imageExtent.width, caps.minImageExtent.width, caps.maxImageExtent.width);
            info.imageExtent.height =
                std::clamp(info.imageExtent.height, caps.minImageExtent.height, caps.maxImageExtent.height);
        }
    }
    info.imageArrayLayers = options.imageLayers;
    info.imageUsage = options.imageUsageFlags.toInt();
    info.imageSharingMode = static_cast<VkSharingMode>(options.imageSharingMode);
    // Vulkan reads these two fields only for concurrent sharing. The pointer refers to storage
    // inside options, which has to stay alive until vkCreateSwapchainKHR returns.
    info.queueFamilyIndexCount = uint32_t(options.queueTypeIndices.size());
    info.pQueueFamilyIndices = options.queueTypeIndices.data();
    info.preTransform = static_cast<VkSurfaceTransformFlagBitsKHR>(options.transform);
    info.compositeAlpha = static_cast<VkCompositeAlphaFlagBitsKHR>(options.compositeAlpha);
    info.presentMode = static_cast<VkPresentModeKHR>(options.presentMode);
    info.clipped = options.clipped;
    // If get finds nothing for the handle, the field stays null and creation goes ahead without a
    // predecessor. A swapchain passed here is retired by the call but not destroyed, so it still
    // needs its own delete.
    if (const VulkanSwapchain* old = get(options.oldSwapchain))
        info.oldSwapchain = old->swapchain;

    VkSwapchainKHR vkSwapchain = VK_NULL_HANDLE;
    const VkResult result = vkCreateSwapchainKHR(device->device, &info, nullptr, &vkSwapchain);
    if (result != VK_SUCCESS) {
        Logger::logger()->error("Error when creating swapchain: {}", int(result));
        return {};
    }
    device->setObjectName(VK_OBJECT_TYPE_SWAPCHAIN_KHR, uint64_t(vkSwapchain), options.label);

    VulkanSwapchain swapchain;
    swapchain.resourceManager = &m_manager;
    swapchain.swapchain = vkSwapchain;
    swapchain.device = deviceHandle;
    swapchain.format = options.format;
    // The clamped extent is stored, not the requested one, so it matches the size of the images.
    swapchain.extent = {info.imageExtent.width, info.imageExtent.height};
    swapchain.layers = options.imageLayers;
    swapchain.usage = options.imageUsageFlags;
    return emplace(std::move(swapchain));
}

void VulkanSwapchainRegistry::deleteObject(const Handle<Swapchain_t>& handle) {
    // The image wrappers die with their images at once; their own delete
    // leaves them alone.
    if (VulkanSwapchain* swapchain = get(handle)) {
        for (const auto& texture : swapchain->textures)
            m_manager.textures().remove(texture);
        // Emptying the list keeps destroy from removing the same handles again.
        swapchain->textures.clear();
    }
    m_manager.deleteChild(*this, handle);
}

void VulkanSwapchainRegistry::destroy(VulkanDevice& device, VulkanSwapchain& swapchain) {
    // Serves a swapchain whose wrappers are still listed; after deleteObject has cleared the list
    // there is nothing to do. The images themselves go with the swapchain, so they get no destroy
    // call of their own.
    for (const auto& texture : swapchain.textures)
        m_manager.textures().remove(texture);
    swapchain.textures.clear();
    vkDestroySwapchainKHR(device.device, swapchain.swapchain, nullptr);
}

} // namespace TarnGpu

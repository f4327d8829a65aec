/*
 * Declares the swapchain record: its Vulkan object, the properties copied into its image wrappers,
 * and the manager that stores them.
 */
#pragma once

#include "TarnGpu/api/api_objects.h"

#include <vulkan/vulkan.h>

namespace TarnGpu {

// Forward declared because the manager's header includes this one; including it back would be
// circular.
class VulkanResourceManager;

class VulkanSwapchain : public ApiSwapchain {
public:
    VulkanSwapchain() = default;

    std::vector<Handle<Texture_t>> getTextures() override;
    PresentResult getNextImageIndex(uint32_t& imageIndex, const Handle<GpuSemaphore_t>& semaphore) override;

    VulkanResourceManager* resourceManager = nullptr;
    VkSwapchainKHR swapchain = VK_NULL_HANDLE;
    Handle<Device_t> device;
    Format format = Format::UNDEFINED;
    Extent2D extent;
    uint32_t layers = 1;
    TextureUsageFlags usage;
    std::vector<Handle<Texture_t>> textures; // wrappers handed out by getTextures
};

} // namespace TarnGpu

/*
 * Declares the registry that creates swapchains from a device handle and options, and removes
 * their texture wrappers before the Vulkan object itself is destroyed.
 */
#pragma once

#include "TarnGpu/swapchain_options.h"
#include "TarnGpu/vulkan/vulkan_registry.h"
#include "TarnGpu/vulkan/vulkan_swapchain.h"

namespace TarnGpu {

class VulkanDevice;

class VulkanSwapchainRegistry : public VulkanRegistry<VulkanSwapchain, Swapchain_t> {
public:
    using VulkanRegistry::VulkanRegistry;

    Handle<Swapchain_t> create(const Handle<Device_t>& device, const SwapchainOptions& options);
    void deleteObject(const Handle<Swapchain_t>& handle);
    void destroy(VulkanDevice& device, VulkanSwapchain& swapchain);
};

} // namespace TarnGpu

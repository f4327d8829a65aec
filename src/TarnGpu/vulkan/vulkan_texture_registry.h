/*
 * Declares the registry that creates images with their memory and destroys them, except for those
 * that belong to a swapchain, which it leaves alone.
 */
#pragma once

#include "TarnGpu/texture_options.h"
#include "TarnGpu/vulkan/vulkan_registry.h"
#include "TarnGpu/vulkan/vulkan_texture.h"

namespace TarnGpu {

class VulkanDevice;

class VulkanTextureRegistry : public VulkanRegistry<VulkanTexture, Texture_t> {
public:
    using VulkanRegistry::VulkanRegistry;

    Handle<Texture_t> create(const Handle<Device_t>& device, const TextureOptions& options);
    void deleteObject(const Handle<Texture_t>& handle);
    void destroy(VulkanDevice& device, VulkanTexture& texture);
};

} // namespace TarnGpu

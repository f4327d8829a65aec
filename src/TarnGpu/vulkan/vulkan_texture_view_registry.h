/*
 * Declares the registry that creates image views from a device, a texture and view options, and
 * that drops the framebuffers using a view before destroying it.
 */
#pragma once

#include "TarnGpu/texture_options.h"
#include "TarnGpu/vulkan/vulkan_registry.h"
#include "TarnGpu/vulkan/vulkan_resources.h"

namespace TarnGpu {

class VulkanDevice;

class VulkanTextureViewRegistry : public VulkanRegistry<VulkanTextureView, TextureView_t> {
public:
    using VulkanRegistry::VulkanRegistry;

    Handle<TextureView_t> create(const Handle<Device_t>& device, const Handle<Texture_t>& texture,
                                 const TextureViewOptions& options);
    void deleteObject(const Handle<TextureView_t>& handle);
    void destroy(VulkanDevice& device, VulkanTextureView& view);
};

} // namespace TarnGpu

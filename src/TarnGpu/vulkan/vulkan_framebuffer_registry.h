#pragma once

#include "TarnGpu/vulkan/vulkan_registry.h"
#include "TarnGpu/vulkan/vulkan_resources.h"

#include <cstdint>
#include <vector>

namespace TarnGpu {

class VulkanDevice;

// The framebuffers a device's pass recorders share; they go at once when
// deleted, and with the views they are made of.
class VulkanFramebufferRegistry : public VulkanRegistry<VulkanFramebuffer, Framebuffer_t> {
public:
    using VulkanRegistry::VulkanRegistry;

    Handle<Framebuffer_t> create(const Handle<Device_t>& device, const Handle<RenderPass_t>& renderPass,
                                 const std::vector<VkImageView>& attachments, uint32_t width, uint32_t height,
                                 uint32_t layers);
    void deleteObject(const Handle<Framebuffer_t>& handle);
};

} // namespace TarnGpu

#pragma once

#include "TarnGpu/vulkan/vulkan_registry.h"
#include "TarnGpu/vulkan/vulkan_render_pass_description.h"
#include "TarnGpu/vulkan/vulkan_resources.h"

namespace TarnGpu {

class VulkanDevice;

// The render passes a device's pass recorders share; they live as long as
// their device, and go at once when deleted.
class VulkanRenderPassRegistry : public VulkanRegistry<VulkanRenderPass, RenderPass_t> {
public:
    using VulkanRegistry::VulkanRegistry;

    Handle<RenderPass_t> create(const Handle<Device_t>& device, const RenderPassDescription& description);
    void deleteObject(const Handle<RenderPass_t>& handle);
};

} // namespace TarnGpu

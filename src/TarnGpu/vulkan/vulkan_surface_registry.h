#pragma once

#include "TarnGpu/surface_options.h"
#include "TarnGpu/vulkan/vulkan_registry.h"
#include "TarnGpu/vulkan/vulkan_resources.h"

namespace TarnGpu {

// Window surfaces on an instance: made here from a native window, or adopted
// from a caller who keeps ownership of them.
class VulkanSurfaceRegistry : public VulkanRegistry<VulkanSurface, Surface_t> {
public:
    using VulkanRegistry::VulkanRegistry;

    Handle<Surface_t> create(VkInstance instance, const SurfaceOptions& options);
    Handle<Surface_t> adopt(VkSurfaceKHR surface, VkInstance instance);
    void deleteObject(const Handle<Surface_t>& handle);
};

} // namespace TarnGpu

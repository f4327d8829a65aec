#pragma once

#include "TarnGpu/graphics_api.h"
#include "TarnGpu/instance.h"

#include <string>
#include <vector>
#include <vulkan/vulkan.h>

namespace TarnGpu {

class VulkanResourceManager;

class VulkanGraphicsApi : public GraphicsApi {
public:
    VulkanGraphicsApi();
    ~VulkanGraphicsApi() override;

    // Wraps an instance made elsewhere (by the windowing toolkit). It is not
    // owned: deleting the front end frees the slot only. `enabledExtensions`
    // tells the layer which optional entry points it may use.
    Instance adoptInstance(VkInstance instance, std::vector<std::string> enabledExtensions = {});
    // Wraps a surface made elsewhere for a window; not owned either.
    Surface adoptSurface(VkSurfaceKHR surface, const Handle<Instance_t>& instance);

    VulkanResourceManager* vulkanResourceManager() const;
};

} // namespace TarnGpu

#pragma once

#include "TarnGpu/api/api_objects.h"

#include <vulkan/vulkan.h>

namespace TarnGpu {

class VulkanResourceManager;

class VulkanBindGroup : public ApiBindGroup {
public:
    VulkanBindGroup() = default;

    // Writes one resource entry into the set (one descriptor at the entry's
    // binding and array element); types the layer does not write are skipped.
    void update(const BindGroupEntry& entry) override;

    VulkanResourceManager* resourceManager = nullptr;
    VkDescriptorSet descriptorSet = VK_NULL_HANDLE;
    VkDescriptorPool descriptorPool = VK_NULL_HANDLE;
    Handle<Device_t> device;
};

} // namespace TarnGpu

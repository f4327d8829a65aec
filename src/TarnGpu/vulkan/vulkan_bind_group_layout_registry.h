/*
 * Declares the registry that creates descriptor set layouts for a device, keeps them under handles
 * and releases them; create returns an empty handle when the device is not found or Vulkan
 * refuses.
 */
#pragma once

#include "TarnGpu/bind_group_layout_options.h"
#include "TarnGpu/vulkan/vulkan_registry.h"
#include "TarnGpu/vulkan/vulkan_resources.h"

namespace TarnGpu {

class VulkanDevice;

class VulkanBindGroupLayoutRegistry : public VulkanRegistry<VulkanBindGroupLayout, BindGroupLayout_t> {
public:
    using VulkanRegistry::VulkanRegistry;

    Handle<BindGroupLayout_t> create(const Handle<Device_t>& device, const BindGroupLayoutOptions& options);
    void deleteObject(const Handle<BindGroupLayout_t>& handle);
    void destroy(VulkanDevice& device, VulkanBindGroupLayout& layout);
};

} // namespace TarnGpu

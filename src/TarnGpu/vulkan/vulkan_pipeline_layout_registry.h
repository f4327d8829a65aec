/*
 * Declares the registry for pipeline layouts, where create returns a handle and deleteObject takes
 * one back, while destroy works on the device and layout objects themselves.
 */
#pragma once

#include "TarnGpu/pipeline_layout_options.h"
#include "TarnGpu/vulkan/vulkan_registry.h"
#include "TarnGpu/vulkan/vulkan_resources.h"

namespace TarnGpu {

class VulkanDevice;

class VulkanPipelineLayoutRegistry : public VulkanRegistry<VulkanPipelineLayout, PipelineLayout_t> {
public:
    using VulkanRegistry::VulkanRegistry;

    Handle<PipelineLayout_t> create(const Handle<Device_t>& device, const PipelineLayoutOptions& options);
    void deleteObject(const Handle<PipelineLayout_t>& handle);
    void destroy(VulkanDevice& device, VulkanPipelineLayout& layout);
};

} // namespace TarnGpu

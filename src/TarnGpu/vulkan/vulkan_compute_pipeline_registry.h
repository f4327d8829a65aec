/*
 * Declares the store of compute pipelines. Unlike a recorder or a pass, a pipeline owns a Vulkan
 * object, so destroy does real work here and deleteObject leaves the removal to the resource
 * manager.
 */
#pragma once

#include "TarnGpu/graphics_pipeline_options.h"
#include "TarnGpu/vulkan/vulkan_registry.h"
#include "TarnGpu/vulkan/vulkan_resources.h"

namespace TarnGpu {

class VulkanDevice;

class VulkanComputePipelineRegistry : public VulkanRegistry<VulkanComputePipeline, ComputePipeline_t> {
public:
    using VulkanRegistry::VulkanRegistry;

    Handle<ComputePipeline_t> create(const Handle<Device_t>& device, const ComputePipelineOptions& options);
    void deleteObject(const Handle<ComputePipeline_t>& handle);
    void destroy(VulkanDevice& device, VulkanComputePipeline& pipeline);
};

} // namespace TarnGpu

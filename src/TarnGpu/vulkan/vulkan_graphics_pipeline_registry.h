/*
 * Declares the registry for graphics pipelines: create takes a device handle and options and
 * returns a pipeline handle, deleteObject works from that handle, and destroy receives the device
 * and pipeline objects themselves.
 */
#pragma once

#include "TarnGpu/graphics_pipeline_options.h"
#include "TarnGpu/vulkan/vulkan_registry.h"
#include "TarnGpu/vulkan/vulkan_resources.h"

namespace TarnGpu {

class VulkanDevice;

class VulkanGraphicsPipelineRegistry : public VulkanRegistry<VulkanGraphicsPipeline, GraphicsPipeline_t> {
public:
    using VulkanRegistry::VulkanRegistry;

    Handle<GraphicsPipeline_t> create(const Handle<Device_t>& device, const GraphicsPipelineOptions& options);
    void deleteObject(const Handle<GraphicsPipeline_t>& handle);
    void destroy(VulkanDevice& device, VulkanGraphicsPipeline& pipeline);
};

} // namespace TarnGpu

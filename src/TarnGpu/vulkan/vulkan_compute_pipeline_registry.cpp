/*
 * Builds compute pipelines from a shader module and a pipeline layout, and destroys them again.
 * Creation resolves the handles, makes the Vulkan pipeline and stores it with the handles of its
 * device and layout. Deletion goes through the resource manager's shared path for device children,
 * with destroy as the step that frees the Vulkan object.
 */
#include "TarnGpu/vulkan/vulkan_compute_pipeline_registry.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

namespace TarnGpu {

Handle<ComputePipeline_t> VulkanComputePipelineRegistry::create(const Handle<Device_t>& deviceHandle,
                                                                const ComputePipelineOptions& options) {
    VulkanDevice* device = m_manager.getDevice(deviceHandle);
    if (!device) {
        // No Vulkan call has failed at this point; the code only gives the message the same form
        // as the one for a failed creation below.
        Logger::logger()->error("Error when creating compute pipeline: {}",
                                int(VK_ERROR_INITIALIZATION_FAILED));
        return {};
    }
    const VulkanShaderModule* module = m_manager.getShaderModule(options.shaderStage.shaderModule);
    if (!module)
        return {};
    const VulkanPipelineLayout* layout = m_manager.getPipelineLayout(options.layout);
    if (!layout) {
        Logger::logger()->error("Invalid pipeline layout requested");
        return {};
    }
    VkComputePipelineCreateInfo info{VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO};
    info.stage.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
    info.stage.module = module->shaderModule;
    // Vulkan gets a pointer into the caller's string, which has to stay unchanged until the create
    // call returns.
    info.stage.pName = options.shaderStage.entryPoint.c_str();
    info.layout = layout->pipelineLayout;
    // With no derivative flag set, -1 says that there is no base pipeline.
    info.basePipelineIndex = -1;
    VkPipeline pipeline = VK_NULL_HANDLE;
    const VkResult result =
        vkCreateComputePipelines(device->device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline);
    if (result != VK_SUCCESS) {
        Logger::logger()->error("Error when creating compute pipeline: {}", int(result));
        return {};
    }
    device->setObjectName(VK_OBJECT_TYPE_PIPELINE, uint64_t(pipeline), options.label);
    VulkanComputePipeline computePipeline;
    computePipeline.pipeline = pipeline;
    computePipeline.device = deviceHandle;
    computePipeline.pipelineLayout = options.layout;
    return emplace(std::move(computePipeline));
}

void VulkanComputePipelineRegistry::deleteObject(const Handle<ComputePipeline_t>& handle) {
    // The registry passes itself along, which gives the manager access to its entries and to
    // destroy.
    m_manager.deleteChild(*this, handle);
}

void VulkanComputePipelineRegistry::destroy(VulkanDevice& device, VulkanComputePipeline& pipeline) {
    vkDestroyPipeline(device.device, pipeline.pipeline, nullptr);
}

} // namespace TarnGpu

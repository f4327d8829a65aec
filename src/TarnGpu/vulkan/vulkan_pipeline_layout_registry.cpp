/*
 * Builds pipeline layouts from bind group layout handles and push constant ranges, and stores each
 * with the handle of its device. Failures are logged and returned as an empty handle, never
 * thrown. Deletion by handle goes through the resource manager, while destroy makes the actual
 * Vulkan call.
 */
#include "TarnGpu/vulkan/vulkan_pipeline_layout_registry.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

#include <vector>

namespace TarnGpu {

Handle<PipelineLayout_t> VulkanPipelineLayoutRegistry::create(const Handle<Device_t>& deviceHandle,
                                                              const PipelineLayoutOptions& options) {
    VulkanDevice* device = m_manager.getDevice(deviceHandle);
    if (!device) {
        Logger::logger()->error("Error when creating pipeline layout: {}",
                                int(VK_ERROR_INITIALIZATION_FAILED));
        return {};
    }
    std::vector<VkDescriptorSetLayout> setLayouts;
    for (const auto& handle : options.bindGroupLayouts) {
        const VulkanBindGroupLayout* layout = m_manager.getBindGroupLayout(handle);
        // A handle that does not resolve still takes up its place, because the position in this
        // array is the set number: with A, an unresolved handle and C, C remains set 2.
        setLayouts.push_back(layout ? layout->descriptorSetLayout : VK_NULL_HANDLE);
    }
    std::vector<VkPushConstantRange> ranges;
    for (const auto& range : options.pushConstantRanges)
        ranges.push_back({range.shaderStages.toInt(), range.offset, range.size});

    VkPipelineLayoutCreateInfo info{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    info.setLayoutCount = uint32_t(setLayouts.size());
    info.pSetLayouts = setLayouts.data();
    info.pushConstantRangeCount = uint32_t(ranges.size());
    info.pPushConstantRanges = ranges.data();
    VkPipelineLayout layout = VK_NULL_HANDLE;
    const VkResult result = vkCreatePipelineLayout(device->device, &info, nullptr, &layout);
    if (result != VK_SUCCESS) {
        Logger::logger()->error("Error when creating pipeline layout: {}", int(result));
        return {};
    }
    device->setObjectName(VK_OBJECT_TYPE_PIPELINE_LAYOUT, uint64_t(layout), options.label);
    VulkanPipelineLayout pipelineLayout;
    pipelineLayout.pipelineLayout = layout;
    // Keeps the handle and not the device pointer, so the device is looked up again when needed.
    pipelineLayout.device = deviceHandle;
    return emplace(std::move(pipelineLayout));
}

void VulkanPipelineLayoutRegistry::deleteObject(const Handle<PipelineLayout_t>& handle) {
    // Passes this registry along with the handle; no Vulkan call is made here.
    m_manager.deleteChild(*this, handle);
}

void VulkanPipelineLayoutRegistry::destroy(VulkanDevice& device, VulkanPipelineLayout& layout) {
    vkDestroyPipelineLayout(device.device, layout.pipelineLayout, nullptr);
}

} // namespace TarnGpu

/*
 * Turns a list of resource bindings into a VkDescriptorSetLayout and stores it together with a
 * tally of the descriptors a set of that layout takes. The tally and the update-after-bind flag
 * are read again when a bind group is created, to check the pool capacity and to choose the pool
 * list. Deletion goes through the manager, and destroy releases the Vulkan layout.
 */
#include "TarnGpu/vulkan/vulkan_bind_group_layout_registry.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

#include <algorithm>
#include <vector>

namespace TarnGpu {

Handle<BindGroupLayout_t> VulkanBindGroupLayoutRegistry::create(const Handle<Device_t>& deviceHandle,
                                                                const BindGroupLayoutOptions& options) {
    VulkanDevice* device = m_manager.getDevice(deviceHandle);
    if (!device) {
        Logger::logger()->error("Error when creating pipeline layout: {}",
                                int(VK_ERROR_INITIALIZATION_FAILED));
        return {};
    }
    std::vector<VkDescriptorSetLayoutBinding> bindings;
    std::vector<VkDescriptorBindingFlags> bindingFlags;
    for (const auto& binding : options.bindings) {
        VkDescriptorSetLayoutBinding b{};
        b.binding = binding.binding;
        b.descriptorCount = binding.count;
        // The cast and the toInt calls below translate nothing, so the API enums must keep
        // Vulkan's numeric values.
        b.descriptorType = static_cast<VkDescriptorType>(binding.resourceType);
        b.stageFlags = binding.shaderStages.toInt();
        bindings.push_back(b);
        // Pushed in step with bindings, because Vulkan matches flags to bindings by array index:
        // entry 2 here applies to entry 2 there.
        bindingFlags.push_back(binding.flags.toInt());
    }
    VkDescriptorSetLayoutBindingFlagsCreateInfo flagsInfo{
        VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_BINDING_FLAGS_CREATE_INFO};
    flagsInfo.bindingCount = uint32_t(bindingFlags.size());
    flagsInfo.pBindingFlags = bindingFlags.data();

    VkDescriptorSetLayoutCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    info.bindingCount = uint32_t(bindings.size());
    info.pBindings = bindings.data();
    if (!bindingFlags.empty())
        info.pNext = &flagsInfo;
    // Update-after-bind bindings need a layout (and pool) made for them.
    const bool updateAfterBind =
        std::any_of(options.bindings.begin(), options.bindings.end(), [](const ResourceBindingLayout& b) {
            return b.flags.testFlag(ResourceBindingFlagBits::UpdateAfterBindBit);
        });
    // One such binding is enough to mark the whole layout, since the flag belongs to the layout
    // and not to the binding.
    if (updateAfterBind)
        info.flags |= VK_DESCRIPTOR_SET_LAYOUT_CREATE_UPDATE_AFTER_BIND_POOL_BIT;

    VkDescriptorSetLayout layout = VK_NULL_HANDLE;
    const VkResult result = vkCreateDescriptorSetLayout(device->device, &info, nullptr, &layout);
    if (result != VK_SUCCESS) {
        Logger::logger()->error("Error when creating pipeline layout: {}", int(result));
        return {};
    }
    device->setObjectName(VK_OBJECT_TYPE_DESCRIPTOR_SET_LAYOUT, uint64_t(layout), options.label);
    VulkanBindGroupLayout bindGroupLayout;
    bindGroupLayout.descriptorSetLayout = layout;
    bindGroupLayout.device = deviceHandle;
    bindGroupLayout.updateAfterBind = updateAfterBind;
    for (const auto& binding : options.bindings) {
        const uint32_t type = uint32_t(binding.resourceType);
        // The type is used as an array index below. Extension types have numbers near 1000000000
        // and would land far outside the table, so they stay uncounted.
        if (type >= kDescriptorTypeCount)
            continue;
        // A variable binding's count is only an upper limit, so its type is noted and the real
        // length is added when a bind group is allocated. Fixed bindings of one type add up:
        // counts 1 and 4 give 5.
        if (binding.flags.testFlag(ResourceBindingFlagBits::VariableBindGroupEntriesCountBit))
            bindGroupLayout.variableCountType = int32_t(type);
        else
            bindGroupLayout.descriptorCounts[type] += binding.count;
    }
    return emplace(std::move(bindGroupLayout));
}

void VulkanBindGroupLayoutRegistry::deleteObject(const Handle<BindGroupLayout_t>& handle) {
    m_manager.deleteChild(*this, handle);
}

void VulkanBindGroupLayoutRegistry::destroy(VulkanDevice& device, VulkanBindGroupLayout& layout) {
    vkDestroyDescriptorSetLayout(device.device, layout.descriptorSetLayout, nullptr);
}

} // namespace TarnGpu

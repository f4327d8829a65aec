/*
 * Allocates descriptor sets from the device's pools and fills them with their first resources.
 * Creation looks up the device and layout, checks that a pool could hold the set at all, allocates
 * from the pool list that fits the layout, and writes the entries before the group gets a handle.
 * Each group remembers its pool, because the set has to be freed to that same pool.
 */
#include "TarnGpu/vulkan/vulkan_bind_group_registry.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/descriptor_pool_allocation.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

#include <array>

namespace TarnGpu {

Handle<BindGroup_t> VulkanBindGroupRegistry::create(const Handle<Device_t>& deviceHandle,
                                                    const BindGroupOptions& options) {
    VulkanDevice* device = m_manager.getDevice(deviceHandle);
    const VulkanBindGroupLayout* layout = m_manager.getBindGroupLayout(options.layout);
    if (!device || !layout) {
        Logger::logger()->error("Error when allocating descriptor set: {}",
                                int(VK_ERROR_INITIALIZATION_FAILED));
        return {};
    }

    const uint32_t variableCount = options.maxVariableArrayLength;
    VkDescriptorSetVariableDescriptorCountAllocateInfo variableInfo{
        VK_STRUCTURE_TYPE_DESCRIPTOR_SET_VARIABLE_DESCRIPTOR_COUNT_ALLOCATE_INFO};
    variableInfo.descriptorSetCount = 1;
    // Points at a local, so variableCount must stay alive through every call of the lambda below.
    // Vulkan ignores the count for a layout without a variable binding.
    variableInfo.pDescriptorCounts = &variableCount;

    auto allocate = [&](VkDescriptorPool pool, VkDescriptorSet* set) {
        // A missing pool is reported like a full one, so both cases look the same to
        // allocateFromPools.
        if (pool == VK_NULL_HANDLE)
            return VK_ERROR_OUT_OF_POOL_MEMORY;
        VkDescriptorSetAllocateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
        info.pNext = &variableInfo;
        info.descriptorPool = pool;
        info.descriptorSetCount = 1;
        info.pSetLayouts = &layout->descriptorSetLayout;
        return vkAllocateDescriptorSets(device->device, &info, set);
    };

    // A set that no pool can hold would otherwise make a new pool on every
    // attempt, and fail in it too.
    std::array<uint32_t, kDescriptorTypeCount> needed = layout->descriptorCounts;
    // A negative type means the layout has no variable binding. With 4 fixed descriptors of the
    // same type and a variable length of 100, the set needs 104.
    if (layout->variableCountType >= 0)
        needed[size_t(layout->variableCountType)] += variableCount;
    for (uint32_t type = 0; type < kDescriptorTypeCount; ++type) {
        // A need equal to the capacity still passes, as an empty pool can hold it.
        if (needed[type] > VulkanDevice::descriptorPoolCapacity(type)) {
            Logger::logger()->error(
                "A bind group needs {} descriptors of type {}; a descriptor pool holds {}", needed[type],
                type, VulkanDevice::descriptorPoolCapacity(type));
            return {};
        }
    }

    VkDescriptorSet set = VK_NULL_HANDLE;
    // The layout's update-after-bind flag selects the list and is also passed on for a new pool,
    // because Vulkan does not allow such layouts in pools made without the matching flag.
    const auto [result, pool] = allocateFromPools(
        device->descriptorPoolList(layout->updateAfterBind),
        [&](VkDescriptorPool p) { return allocate(p, &set); },
        [&] { return device->addDescriptorPool(layout->updateAfterBind); });
    if (pool == VK_NULL_HANDLE)
        return {};
    if (result != VK_SUCCESS) {
        Logger::logger()->error("Error when allocating descriptor set: {}", int(result));
        return {};
    }
    device->setObjectName(VK_OBJECT_TYPE_DESCRIPTOR_SET, uint64_t(set), options.label);

    VulkanBindGroup bindGroup;
    // update receives nothing but the entry, so the members it may rely on are set before the
    // loop.
    bindGroup.resourceManager = &m_manager;
    bindGroup.descriptorSet = set;
    bindGroup.descriptorPool = pool;
    bindGroup.device = deviceHandle;
    for (const auto& entry : options.resources)
        bindGroup.update(entry);
    return emplace(std::move(bindGroup));
}

void VulkanBindGroupRegistry::deleteObject(const Handle<BindGroup_t>& handle) {
    m_manager.deleteChild(*this, handle);
}

void VulkanBindGroupRegistry::destroy(VulkanDevice& device, VulkanBindGroup& bindGroup) {
    // The set goes back to its pool first, and only then is the device told that the pool has one
    // set less.
    vkFreeDescriptorSets(device.device, bindGroup.descriptorPool, 1, &bindGroup.descriptorSet);
    device.descriptorSetFreed(bindGroup.descriptorPool);
}

} // namespace TarnGpu

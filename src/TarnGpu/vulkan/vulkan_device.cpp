/*
 * Does the work of a logical device: fetching its queues, waiting for it, naming objects, and
 * handing out descriptor pools, command pools and timestamp query ranges. Pools are made on demand
 * and remembered in the device, and the device registry destroys them when the device is deleted.
 * A pool that cannot be made is logged and returned as null without being remembered, so a later
 * request tries again. The functions that fill these caches take no lock, so calls on one device
 * must not overlap.
 */
#include "TarnGpu/vulkan/vulkan_device.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

#include <algorithm>
#include <utility>

namespace TarnGpu {

namespace {

// Descriptor pools are made in these fixed blocks.
constexpr uint32_t kMaxDescriptorSetsPerPool = 1024;
// Every type a bind group layout can name has room, so that no layout fails in
// every pool alike.
constexpr VkDescriptorPoolSize kDescriptorPoolSizes[] = {
    {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 512},
    {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 16},
    {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 512},
    {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER_DYNAMIC, 16},
    {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 128},
    {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 128},
    {VK_DESCRIPTOR_TYPE_SAMPLER, 8},
    {VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, 8},
    {VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER, 16},
    {VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER, 16},
    {VK_DESCRIPTOR_TYPE_INPUT_ATTACHMENT, 16},
};

} // namespace

// Each step mixes in the running hash, so the order of the attachments counts as well as their
// values. Only fields that operator== compares may go in here, or equal keys could hash
// differently and a cached framebuffer would not be found.
size_t FramebufferKeyHash::operator()(const FramebufferKey& key) const noexcept {
    size_t hash = std::hash<Handle<RenderPass_t>>()(key.renderPass);
    auto mix = [&hash](size_t value) { hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2); };
    for (const auto& view : key.attachments)
        mix(std::hash<Handle<TextureView_t>>()(view));
    mix(key.width);
    mix(key.height);
    mix(key.layers);
    return hash;
}

VulkanDevice::VulkanDevice(VulkanResourceManager* resourceManager_, VkDevice device_,
                           const Handle<Adapter_t>& adapter_)
    : resourceManager(resourceManager_)
    , device(device_)
    , adapter(adapter_) {}

// The requests must be the ones the device was created with, defaults included, because Vulkan
// only hands out queues that were asked for then. Requests for two queues of family 0 and one of
// family 1 give three descriptions in that order. They are appended to the device's list and the
// whole list is returned, so this is meant to run once per device.
std::vector<QueueDescription> VulkanDevice::createQueues(const Handle<Device_t>& deviceHandle,
                                                         const std::vector<QueueRequest>& queueRequests) {
    const VulkanAdapter* vulkanAdapter = resourceManager->getAdapter(adapter);
    for (const auto& request : queueRequests) {
        for (uint32_t i = 0; i < request.count; ++i) {
            VkQueue queue = VK_NULL_HANDLE;
            vkGetDeviceQueue(device, request.queueTypeIndex, i, &queue);
            QueueDescription description;
            description.queue = resourceManager->createQueue(deviceHandle, queue);
            description.queueTypeIndex = request.queueTypeIndex;
            // Without the adapter, or with an index beyond its queue types, the description keeps
            // its default flags, timestamp bits and granularity.
            if (vulkanAdapter && request.queueTypeIndex < vulkanAdapter->queueTypes().size()) {
                const auto& type = vulkanAdapter->queueTypes()[request.queueTypeIndex];
                description.flags = type.flags;
                description.timestampValidBits = type.timestampValidBits;
                description.minImageTransferGranularity = type.minImageTransferGranularity;
            }
            queueDescriptions.push_back(description);
        }
    }
    return queueDescriptions;
}

// Only a successful wait proves that all submitted work is complete, so only then is the manager
// told. The Vulkan result is passed on by its number, which relies on GpuResult using the same
// values.
GpuResult VulkanDevice::waitUntilIdle() {
    const VkResult result = vkDeviceWaitIdle(device);
    if (result == VK_SUCCESS)
        resourceManager->deviceIdle(*this);
    else
        Logger::logger()->error("Unable to wait for the device to be idle: {}", int(result));
    return static_cast<GpuResult>(result);
}

void VulkanDevice::setObjectName(VkObjectType type, uint64_t object, const std::string& label) const {
    // The function pointer is null unless the instance enabled debug utilities, which makes naming
    // a no-op that callers need not guard.
    if (!vkSetDebugUtilsObjectNameEXT || label.empty())
        return;
    VkDebugUtilsObjectNameInfoEXT info{VK_STRUCTURE_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT};
    info.objectType = type;
    info.objectHandle = object;
    info.pObjectName = label.c_str();
    vkSetDebugUtilsObjectNameEXT(device, &info);
}

// Appends the new pool to its list, which makes it the one currentDescriptorPool returns from then
// on. Older pools stay listed, since sets may still live in them.
VkDescriptorPool VulkanDevice::addDescriptorPool(bool updateAfterBind) {
    VkDescriptorPoolCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    // Without this flag Vulkan does not allow single sets to be freed, only a reset of the whole
    // pool.
    info.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
    if (updateAfterBind)
        info.flags |= VK_DESCRIPTOR_POOL_CREATE_UPDATE_AFTER_BIND_BIT;
    info.maxSets = kMaxDescriptorSetsPerPool;
    info.poolSizeCount = uint32_t(std::size(kDescriptorPoolSizes));
    info.pPoolSizes = kDescriptorPoolSizes;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    const VkResult result = vkCreateDescriptorPool(device, &info, nullptr, &pool);
    if (result != VK_SUCCESS) {
        Logger::logger()->error("Error when creating descriptor pool: {}", int(result));
        return VK_NULL_HANDLE;
    }
    descriptorPoolList(updateAfterBind).push_back({pool, true});
    return pool;
}

VkDescriptorPool VulkanDevice::currentDescriptorPool(bool updateAfterBind) {
    const auto& pools = descriptorPoolList(updateAfterBind);
    if (pools.empty())
        return addDescriptorPool(updateAfterBind);
    return pools.back().pool;
}

// A type missing from the table gives 0. A layout that needs more of one type than this figure
// cannot be served by any pool, however new: 9 plain samplers, for example, against a capacity of
// 8.
uint32_t VulkanDevice::descriptorPoolCapacity(uint32_t descriptorType) {
    for (const VkDescriptorPoolSize& size : kDescriptorPoolSizes)
        if (uint32_t(size.type) == descriptorType)
            return size.descriptorCount;
    return 0;
}

// The caller need not know which list the pool is in, so both are searched. A pool found in
// neither changes nothing.
void VulkanDevice::descriptorSetFreed(VkDescriptorPool pool) {
    for (auto* pools : {&descriptorPools, &updateAfterBindDescriptorPools})
        for (DescriptorPoolSlot& slot : *pools)
            if (slot.pool == pool)
                slot.mayHaveSpace = true;
}

// The device registry sizes the slot list to the adapter's queue families. A family outside it
// gives null without a message, while a failed creation is logged.
VkCommandPool VulkanDevice::commandPool(uint32_t queueFamily) {
    if (queueFamily >= commandPools.size())
        return VK_NULL_HANDLE;
    if (commandPools[queueFamily] != VK_NULL_HANDLE)
        return commandPools[queueFamily];
    VkCommandPoolCreateInfo info{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    // Lets each command buffer be reset by itself instead of only together with its whole pool.
    info.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    info.queueFamilyIndex = queueFamily;
    VkCommandPool pool = VK_NULL_HANDLE;
    const VkResult result = vkCreateCommandPool(device, &info, nullptr, &pool);
    if (result != VK_SUCCESS) {
        Logger::logger()->error("Error when creating command pool for queue family {}: {}", queueFamily,
                                int(result));
        return VK_NULL_HANDLE;
    }
    commandPools[queueFamily] = pool;
    return pool;
}

VkQueryPool VulkanDevice::timestampQueryPool() {
    if (queryPool != VK_NULL_HANDLE)
        return queryPool;
    VkQueryPoolCreateInfo info{VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO};
    info.queryType = VK_QUERY_TYPE_TIMESTAMP;
    info.queryCount = kTimestampQueryCount;
    const VkResult result = vkCreateQueryPool(device, &info, nullptr, &queryPool);
    if (result != VK_SUCCESS) {
        Logger::logger()->error("Error when creating timestamp query pool: {}", int(result));
        // Creation wrote straight into the member, so it is set back to null to keep the check at
        // the top valid for the next call.
        queryPool = VK_NULL_HANDLE;
    }
    return queryPool;
}

// Walks the sorted ranges and takes the first gap that is large enough. With queries 0 to 63 and
// 128 to 191 taken, a request for 64 returns 64, the gap between them; a request for 100 skips
// that gap and returns 192. A count of 0, or one that fits nowhere, gives nullopt.
std::optional<uint32_t> VulkanDevice::allocateTimestampRange(uint32_t count) {
    if (count == 0 || count > kTimestampQueryCount)
        return std::nullopt;
    uint32_t gapStart = 0;
    auto it = timestampRanges.begin();
    for (; it != timestampRanges.end(); ++it) {
        // Ranges are sorted and do not overlap, so gapStart never exceeds the start of the next
        // one and the unsigned difference cannot wrap.
        if (it->first - gapStart >= count)
            break;
        gapStart = it->first + it->count;
    }
    // No gap before a range was enough, so the space after the last one has to do.
    if (it == timestampRanges.end() && kTimestampQueryCount - gapStart < count)
        return std::nullopt;
    // Inserting before the range that ended the search keeps the list sorted, which the next
    // search depends on.
    timestampRanges.insert(it, {gapStart, count});
    return gapStart;
}

void VulkanDevice::releaseTimestampRange(uint32_t first) {
    // Ranges do not overlap and none is empty, so the first query identifies at most one. An
    // unknown value is ignored.
    std::erase_if(timestampRanges, [first](const TimestampRange& range) { return range.first == first; });
}

} // namespace TarnGpu

#include "TarnGpu/vulkan/vulkan_device.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_features.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace TarnGpu {

namespace {

// File-descriptor handles stand in for the Win32 handles of the original
// platform; the synchronization2 extension joins when the adapter has it.
const std::vector<std::string>& defaultDeviceExtensions() {
    static const std::vector<std::string> extensions = {
        VK_KHR_SWAPCHAIN_EXTENSION_NAME,
        VK_KHR_EXTERNAL_MEMORY_FD_EXTENSION_NAME,
        VK_KHR_EXTERNAL_SEMAPHORE_FD_EXTENSION_NAME,
        VK_KHR_EXTERNAL_FENCE_FD_EXTENSION_NAME,
    };
    return extensions;
}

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

Handle<Device_t> VulkanResourceManager::createDevice(const Handle<Adapter_t>& adapterHandle,
                                                     const DeviceOptions& options,
                                                     std::vector<QueueRequest>& usedQueueRequests) {
    VulkanAdapter* adapter = m_adapters.get(adapterHandle);
    if (!adapter) {
        Logger::logger()->error("Invalid adapter requested for device creation");
        return {};
    }

    usedQueueRequests = options.queues;
    if (usedQueueRequests.empty())
        usedQueueRequests.push_back(QueueRequest{0, 1, {1.0f}});
    std::vector<std::vector<float>> priorities;
    std::vector<VkDeviceQueueCreateInfo> queueInfos;
    priorities.reserve(usedQueueRequests.size());
    for (const auto& request : usedQueueRequests) {
        std::vector<float> requestPriorities = request.priorities;
        requestPriorities.resize(request.count, requestPriorities.empty() ? 1.0f : requestPriorities.back());
        priorities.push_back(std::move(requestPriorities));
        VkDeviceQueueCreateInfo info{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
        info.queueFamilyIndex = request.queueTypeIndex;
        info.queueCount = request.count;
        info.pQueuePriorities = priorities.back().data();
        queueInfos.push_back(info);
    }

    const AdapterFeatures& requested = options.requestedFeatures;
    const bool sync2Supported = adapter->features().synchronization2 &&
                                adapter->hasExtension(VK_KHR_SYNCHRONIZATION_2_EXTENSION_NAME);

    VkPhysicalDeviceFeatures2 features2{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
    features2.features = toVkCoreFeatures(requested);
    VkPhysicalDeviceUniformBufferStandardLayoutFeatures standardLayout{
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_UNIFORM_BUFFER_STANDARD_LAYOUT_FEATURES};
    standardLayout.uniformBufferStandardLayout = requested.uniformBufferStandardLayout;
    VkPhysicalDeviceMultiviewFeatures multiview{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MULTIVIEW_FEATURES};
    multiview.multiview = requested.multiView;
    multiview.multiviewGeometryShader = requested.multiViewGeometryShader;
    multiview.multiviewTessellationShader = requested.multiViewTessellationShader;
    VkPhysicalDeviceDescriptorIndexingFeatures indexing = toVkDescriptorIndexingFeatures(requested);
    VkPhysicalDeviceSynchronization2Features sync2{
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SYNCHRONIZATION_2_FEATURES};
    sync2.synchronization2 = sync2Supported;
    VkDeviceGroupDeviceCreateInfo groupInfo{VK_STRUCTURE_TYPE_DEVICE_GROUP_DEVICE_CREATE_INFO};
    std::vector<VkPhysicalDevice> groupDevices;

    features2.pNext = &standardLayout;
    standardLayout.pNext = &multiview;
    void** tail = &multiview.pNext;
    if (adapter->features().hasDescriptorIndexing) {
        *tail = &indexing;
        tail = &indexing.pNext;
    }
    if (options.adapterGroup.size() >= 2) {
        for (const auto& member : options.adapterGroup)
            if (const VulkanAdapter* memberAdapter = m_adapters.get(member))
                groupDevices.push_back(memberAdapter->physicalDevice);
        groupInfo.physicalDeviceCount = uint32_t(groupDevices.size());
        groupInfo.pPhysicalDevices = groupDevices.data();
        *tail = &groupInfo;
        tail = const_cast<void**>(&groupInfo.pNext);
    }
    if (sync2Supported)
        *tail = &sync2;

    std::vector<std::string> requestedExtensions = defaultDeviceExtensions();
    // The synchronization2 feature is only valid with its extension enabled at
    // this API version, so it comes along whenever the feature is turned on.
    if (sync2Supported)
        requestedExtensions.push_back(VK_KHR_SYNCHRONIZATION_2_EXTENSION_NAME);
    requestedExtensions.insert(requestedExtensions.end(), options.extensions.begin(),
                               options.extensions.end());
    std::vector<std::string> enabledExtensions;
    for (const auto& name : requestedExtensions) {
        if (!adapter->hasExtension(name.c_str())) {
            Logger::logger()->warn("Unable to find default requested device extension {}", name);
            continue;
        }
        if (std::find(enabledExtensions.begin(), enabledExtensions.end(), name) == enabledExtensions.end())
            enabledExtensions.push_back(name);
    }
    std::vector<const char*> extensionNames;
    for (const auto& name : enabledExtensions)
        extensionNames.push_back(name.c_str());
    std::vector<const char*> layerNames;
    for (const auto& name : options.layers)
        layerNames.push_back(name.c_str());

    VkDeviceCreateInfo createInfo{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    createInfo.pNext = &features2;
    createInfo.queueCreateInfoCount = uint32_t(queueInfos.size());
    createInfo.pQueueCreateInfos = queueInfos.data();
    createInfo.enabledLayerCount = uint32_t(layerNames.size());
    createInfo.ppEnabledLayerNames = layerNames.data();
    createInfo.enabledExtensionCount = uint32_t(extensionNames.size());
    createInfo.ppEnabledExtensionNames = extensionNames.data();

    VkDevice vkDevice = VK_NULL_HANDLE;
    const VkResult result = vkCreateDevice(adapter->physicalDevice, &createInfo, nullptr, &vkDevice);
    if (result != VK_SUCCESS)
        throw std::runtime_error("Failed to create a logical device: " + resultText(result));

    VulkanDevice device(this, vkDevice, adapterHandle);
    auto hasEnabled = [&](const char* name) {
        return std::find(enabledExtensions.begin(), enabledExtensions.end(), name) != enabledExtensions.end();
    };

    device.allocator = std::make_unique<VulkanMemoryAllocator>(
        VulkanMemoryAllocator::Options{adapter->physicalDevice, vkDevice, 0});
    if (hasEnabled(VK_KHR_EXTERNAL_MEMORY_FD_EXTENSION_NAME)) {
        device.externalAllocator = std::make_unique<VulkanMemoryAllocator>(VulkanMemoryAllocator::Options{
            adapter->physicalDevice, vkDevice, VK_EXTERNAL_MEMORY_HANDLE_TYPE_OPAQUE_FD_BIT});
        device.vkGetMemoryFdKHR =
            reinterpret_cast<PFN_vkGetMemoryFdKHR>(vkGetDeviceProcAddr(vkDevice, "vkGetMemoryFdKHR"));
    } else {
        Logger::logger()->critical("Failed to create Vulkan external memory allocator!");
    }

    device.commandPools.assign(adapter->queueTypes().size(), VK_NULL_HANDLE);

    const VulkanInstance* instance = m_instances.get(adapter->instance);
    if (instance && instance->hasEnabledExtension(VK_EXT_DEBUG_UTILS_EXTENSION_NAME))
        device.vkSetDebugUtilsObjectNameEXT = reinterpret_cast<PFN_vkSetDebugUtilsObjectNameEXT>(
            vkGetDeviceProcAddr(vkDevice, "vkSetDebugUtilsObjectNameEXT"));
    if (sync2Supported)
        device.vkCmdPipelineBarrier2 = reinterpret_cast<PFN_vkCmdPipelineBarrier2KHR>(
            vkGetDeviceProcAddr(vkDevice, "vkCmdPipelineBarrier2KHR"));
    if (hasEnabled(VK_KHR_EXTERNAL_SEMAPHORE_FD_EXTENSION_NAME))
        device.vkGetSemaphoreFdKHR =
            reinterpret_cast<PFN_vkGetSemaphoreFdKHR>(vkGetDeviceProcAddr(vkDevice, "vkGetSemaphoreFdKHR"));
    if (hasEnabled(VK_KHR_EXTERNAL_FENCE_FD_EXTENSION_NAME))
        device.vkGetFenceFdKHR =
            reinterpret_cast<PFN_vkGetFenceFdKHR>(vkGetDeviceProcAddr(vkDevice, "vkGetFenceFdKHR"));

    return m_devices.emplace(std::move(device));
}

VulkanDevice::VulkanDevice(VulkanResourceManager* resourceManager_, VkDevice device_,
                           const Handle<Adapter_t>& adapter_)
    : resourceManager(resourceManager_)
    , device(device_)
    , adapter(adapter_) {}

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

GpuResult VulkanDevice::waitUntilIdle() {
    const VkResult result = vkDeviceWaitIdle(device);
    if (result == VK_SUCCESS)
        resourceManager->deviceIdle(*this);
    else
        Logger::logger()->error("Unable to wait for the device to be idle: {}", int(result));
    return static_cast<GpuResult>(result);
}

void VulkanDevice::setObjectName(VkObjectType type, uint64_t object, const std::string& label) const {
    if (!vkSetDebugUtilsObjectNameEXT || label.empty())
        return;
    VkDebugUtilsObjectNameInfoEXT info{VK_STRUCTURE_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT};
    info.objectType = type;
    info.objectHandle = object;
    info.pObjectName = label.c_str();
    vkSetDebugUtilsObjectNameEXT(device, &info);
}

VkDescriptorPool VulkanDevice::addDescriptorPool(bool updateAfterBind) {
    VkDescriptorPoolCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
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

uint32_t VulkanDevice::descriptorPoolCapacity(uint32_t descriptorType) {
    for (const VkDescriptorPoolSize& size : kDescriptorPoolSizes)
        if (uint32_t(size.type) == descriptorType)
            return size.descriptorCount;
    return 0;
}

void VulkanDevice::descriptorSetFreed(VkDescriptorPool pool) {
    for (auto* pools : {&descriptorPools, &updateAfterBindDescriptorPools})
        for (DescriptorPoolSlot& slot : *pools)
            if (slot.pool == pool)
                slot.mayHaveSpace = true;
}

VkCommandPool VulkanDevice::commandPool(uint32_t queueFamily) {
    if (queueFamily >= commandPools.size())
        return VK_NULL_HANDLE;
    if (commandPools[queueFamily] != VK_NULL_HANDLE)
        return commandPools[queueFamily];
    VkCommandPoolCreateInfo info{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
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
        queryPool = VK_NULL_HANDLE;
    }
    return queryPool;
}

std::optional<uint32_t> VulkanDevice::allocateTimestampRange(uint32_t count) {
    if (count == 0 || count > kTimestampQueryCount)
        return std::nullopt;
    uint32_t gapStart = 0;
    auto it = timestampRanges.begin();
    for (; it != timestampRanges.end(); ++it) {
        if (it->first - gapStart >= count)
            break;
        gapStart = it->first + it->count;
    }
    if (it == timestampRanges.end() && kTimestampQueryCount - gapStart < count)
        return std::nullopt;
    timestampRanges.insert(it, {gapStart, count});
    return gapStart;
}

void VulkanDevice::releaseTimestampRange(uint32_t first) {
    std::erase_if(timestampRanges, [first](const TimestampRange& range) { return range.first == first; });
}

} // namespace TarnGpu

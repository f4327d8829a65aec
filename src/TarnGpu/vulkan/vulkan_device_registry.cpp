/*
 * Creates logical devices and tears them down. Creation turns the options into queue requests, a
 * chain of feature structures and a list of extensions the adapter really has, then loads the
 * entry points of what was enabled. Entry points that are not available stay null in the device,
 * and other code tests or depends on that. Deletion runs in the opposite direction: wait for the
 * GPU, release what was made from the device, then its pools and allocators, and the device itself
 * last.
 */
#include "TarnGpu/vulkan/vulkan_device_registry.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_features.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

#include <algorithm>
#include <stdexcept>

namespace TarnGpu {

namespace {

// Memory and semaphores are exported as file descriptors, the handles Linux
// shares them by; the synchronization2 extension joins when the adapter has it.
const std::vector<std::string>& defaultDeviceExtensions() {
    // Built on the first call and shared afterwards; create copies it before adding to it.
    static const std::vector<std::string> extensions = {
        VK_KHR_SWAPCHAIN_EXTENSION_NAME,
        VK_KHR_EXTERNAL_MEMORY_FD_EXTENSION_NAME,
        VK_KHR_EXTERNAL_SEMAPHORE_FD_EXTENSION_NAME,
        VK_KHR_EXTERNAL_FENCE_FD_EXTENSION_NAME,
    };
    return extensions;
}

} // namespace

// A bad adapter handle gives an empty handle, but a failure of Vulkan to create the device throws,
// so callers have to expect both. The queue requests actually used are handed back because the
// queues have to be fetched with the same ones.
Handle<Device_t> VulkanDeviceRegistry::create(const Handle<Adapter_t>& adapterHandle,
                                              const DeviceOptions& options,
                                              std::vector<QueueRequest>& usedQueueRequests) {
    VulkanAdapter* adapter = m_manager.getAdapter(adapterHandle);
    if (!adapter) {
        Logger::logger()->error("Invalid adapter requested for device creation");
        return {};
    }

    usedQueueRequests = options.queues;
    // Vulkan needs at least one queue, so an empty list becomes one queue of family 0 at full
    // priority.
    if (usedQueueRequests.empty())
        usedQueueRequests.push_back(QueueRequest{0, 1, {1.0f}});
    // The queue infos point into these arrays, so they have to live until the device has been
    // created.
    std::vector<std::vector<float>> priorities;
    std::vector<VkDeviceQueueCreateInfo> queueInfos;
    priorities.reserve(usedQueueRequests.size());
    for (const auto& request : usedQueueRequests) {
        std::vector<float> requestPriorities = request.priorities;
        // Vulkan reads exactly one priority per queue. Three queues with priorities 0.5 and 0.2
        // get 0.5, 0.2, 0.2; with none given each gets 1.0; surplus ones are cut off.
        requestPriorities.resize(request.count, requestPriorities.empty() ? 1.0f : requestPriorities.back());
        priorities.push_back(std::move(requestPriorities));
        VkDeviceQueueCreateInfo info{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
        info.queueFamilyIndex = request.queueTypeIndex;
        info.queueCount = request.count;
        info.pQueuePriorities = priorities.back().data();
        queueInfos.push_back(info);
    }

    const AdapterFeatures& requested = options.requestedFeatures;
    // Both the feature and its extension are required. This one flag then decides the feature
    // structure, the extension and the barrier entry point, so the three cannot disagree.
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
    // tail is the pNext field of the last structure in the chain. Each optional structure is
    // linked there and then supplies the new tail, so any combination of them forms an unbroken
    // chain.
    void** tail = &multiview.pNext;
    // An adapter that does not report descriptor indexing never sees this structure, whatever was
    // requested.
    if (adapter->features().hasDescriptorIndexing) {
        *tail = &indexing;
        tail = &indexing.pNext;
    }
    // A group of fewer than two adapters is treated as an ordinary device. Handles that lead to no
    // adapter are left out of the list.
    if (options.adapterGroup.size() >= 2) {
        for (const auto& member : options.adapterGroup)
            if (const VulkanAdapter* memberAdapter = m_manager.getAdapter(member))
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
    // The caller's extensions join the defaults and pass the same filter: one the adapter lacks is
    // warned about and dropped rather than failing the creation, and one named twice is enabled
    // once. Whether an extension is in use must therefore be read from enabledExtensions, not from
    // the options.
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
    // The pointers are collected only once enabledExtensions is complete, because a growing vector
    // moves its strings and would leave earlier pointers dangling.
    std::vector<const char*> extensionNames;
    for (const auto& name : enabledExtensions)
        extensionNames.push_back(name.c_str());
    std::vector<const char*> layerNames;
    for (const auto& name : options.layers)
        layerNames.push_back(name.c_str());

    VkDeviceCreateInfo createInfo{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    // Core features travel in this chain, so pEnabledFeatures has to stay null; Vulkan does not
    // allow both.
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

    VulkanDevice device(&m_manager, vkDevice, adapterHandle);
    auto hasEnabled = [&](const char* name) {
        return std::find(enabledExtensions.begin(), enabledExtensions.end(), name) != enabledExtensions.end();
    };

    // Ordinary memory uses no external handle type. Memory to be shared has an allocator of its
    // own, which stays null when the extension is missing; the device is still created then.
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

    // One empty slot per queue family. VulkanDevice::commandPool checks against this size and
    // fills a slot on first use.
    device.commandPools.assign(adapter->queueTypes().size(), VK_NULL_HANDLE);

    // Debug utilities are an instance extension, so the instance is asked here and not the list of
    // device extensions.
    const VulkanInstance* instance = m_manager.getInstance(adapter->instance);
    if (instance && instance->hasEnabledExtension(VK_EXT_DEBUG_UTILS_EXTENSION_NAME))
        device.vkSetDebugUtilsObjectNameEXT = reinterpret_cast<PFN_vkSetDebugUtilsObjectNameEXT>(
            vkGetDeviceProcAddr(vkDevice, "vkSetDebugUtilsObjectNameEXT"));
    // The member has the core name but holds the KHR entry point. It stays null where
    // synchronization2 was not enabled.
    if (sync2Supported)
        device.vkCmdPipelineBarrier2 = reinterpret_cast<PFN_vkCmdPipelineBarrier2KHR>(
            vkGetDeviceProcAddr(vkDevice, "vkCmdPipelineBarrier2KHR"));
    if (hasEnabled(VK_KHR_EXTERNAL_SEMAPHORE_FD_EXTENSION_NAME))
        device.vkGetSemaphoreFdKHR =
            reinterpret_cast<PFN_vkGetSemaphoreFdKHR>(vkGetDeviceProcAddr(vkDevice, "vkGetSemaphoreFdKHR"));
    if (hasEnabled(VK_KHR_EXTERNAL_FENCE_FD_EXTENSION_NAME))
        device.vkGetFenceFdKHR =
            reinterpret_cast<PFN_vkGetFenceFdKHR>(vkGetDeviceProcAddr(vkDevice, "vkGetFenceFdKHR"));

    // The device is moved into the registry. The allocators were given the Vulkan handles rather
    // than the address of this object, so the move does not disturb them.
    return emplace(std::move(device));
}

// The order of the steps matters, since Vulkan requires everything made from a device to be gone
// before the device is. An unknown handle does nothing.
void VulkanDeviceRegistry::deleteObject(const Handle<Device_t>& handle) {
    VulkanDevice* device = get(handle);
    if (!device)
        return;
    // Nothing may be destroyed while the GPU can still use it; after the wait
    // every queued deletion is due.
    if (const VkResult result = vkDeviceWaitIdle(device->device); result != VK_SUCCESS)
        Logger::logger()->error("Unable to wait for the device to be idle before deleting it: {}",
                                int(result));
    // Children go while the descriptor pools, command pools and allocators they may have come from
    // still exist.
    m_manager.releaseChildrenOf(handle, *device);
    // The caches hold only handles, so the objects are deleted through the manager before the maps
    // are cleared.
    for (const auto& [hash, renderPass] : device->renderPasses)
        m_manager.deleteRenderPass(renderPass);
    device->renderPasses.clear();
    for (const auto& [key, framebuffer] : device->framebuffers)
        m_manager.deleteFramebuffer(framebuffer);
    device->framebuffers.clear();
    for (auto* pools : {&device->descriptorPools, &device->updateAfterBindDescriptorPools}) {
        // Destroying a pool also frees any descriptor sets still allocated from it.
        for (const DescriptorPoolSlot& slot : *pools)
            vkDestroyDescriptorPool(device->device, slot.pool, nullptr);
        pools->clear();
    }
    for (VkCommandPool pool : device->commandPools)
        if (pool != VK_NULL_HANDLE)
            vkDestroyCommandPool(device->device, pool, nullptr);
    device->commandPools.clear();
    if (device->queryPool != VK_NULL_HANDLE)
        vkDestroyQueryPool(device->device, device->queryPool, nullptr);
    device->queryPool = VK_NULL_HANDLE;
    // The allocators work on this device, so they have to go before it is destroyed.
    device->externalAllocator.reset();
    device->allocator.reset();
    // Vulkan queues belong to the device and have no destroy call; only their registry entries are
    // removed.
    for (const auto& description : device->queueDescriptions)
        m_manager.removeQueue(description.queue);
    vkDestroyDevice(device->device, nullptr);
    // The device pointer refers to this entry, so nothing may use it after this.
    remove(handle);
}

} // namespace TarnGpu

/*
 * Creates fences for a device, optionally signalled from the start or exportable as a file
 * descriptor, and stores them as registry entries. Creation checks the device and the export entry
 * point before it makes anything, so those failures leave nothing to release. Deletion goes
 * through the resource manager, and destroy frees the descriptor and the Vulkan fence.
 */
#include "TarnGpu/vulkan/vulkan_fence_registry.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

namespace TarnGpu {

Handle<Fence_t> VulkanFenceRegistry::create(const Handle<Device_t>& deviceHandle,
                                            const FenceOptions& options) {
    VulkanDevice* device = m_manager.getDevice(deviceHandle);
    if (!device) {
        Logger::logger()->error("Error when creating fence: {}", int(VK_ERROR_INITIALIZATION_FAILED));
        return {};
    }
    const bool exportable = bool(options.externalFenceHandleType);
    // The entry point is null when the device did not load it, and an exportable fence could then
    // never hand out its descriptor.
    if (exportable && !device->vkGetFenceFdKHR) {
        Logger::logger()->error("Error when creating fence: {}", int(VK_ERROR_FEATURE_NOT_PRESENT));
        return {};
    }
    // Declared outside the branch below because info.pNext may point to it until vkCreateFence
    // returns.
    VkExportFenceCreateInfo exportInfo{VK_STRUCTURE_TYPE_EXPORT_FENCE_CREATE_INFO};
    VkFenceCreateInfo info{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    if (options.createSignalled)
        info.flags = VK_FENCE_CREATE_SIGNALED_BIT;
    if (exportable) {
        exportInfo.handleTypes = options.externalFenceHandleType.toInt();
        info.pNext = &exportInfo;
    }
    VkFence vkFence = VK_NULL_HANDLE;
    const VkResult result = vkCreateFence(device->device, &info, nullptr, &vkFence);
    if (result != VK_SUCCESS) {
        Logger::logger()->error("Error when creating fence: {}", int(result));
        return {};
    }
    device->setObjectName(VK_OBJECT_TYPE_FENCE, uint64_t(vkFence), options.label);
    VulkanFence fence;
    fence.resourceManager = &m_manager;
    fence.fence = vkFence;
    fence.vkDevice = device->device;
    fence.device = deviceHandle;
    // Only opaque descriptors can be taken at any time; sync descriptors need
    // a pending signal.
    if (exportable && options.externalFenceHandleType.testFlag(ExternalFenceHandleTypeFlagBits::OpaqueFD)) {
        VkFenceGetFdInfoKHR fdInfo{VK_STRUCTURE_TYPE_FENCE_GET_FD_INFO_KHR};
        fdInfo.fence = vkFence;
        fdInfo.handleType = VK_EXTERNAL_FENCE_HANDLE_TYPE_OPAQUE_FD_BIT;
        // A failed export does not fail the creation: the fence is still returned, with -1 as its
        // descriptor.
        if (device->vkGetFenceFdKHR(device->device, &fdInfo, &fence.externalHandle) != VK_SUCCESS)
            fence.externalHandle = -1;
    }
    // The handle exists only once the fence is stored, so self is filled in on the stored entry,
    // not on the moved-from local.
    const Handle<Fence_t> handle = emplace(std::move(fence));
    get(handle)->self = handle;
    return handle;
}

void VulkanFenceRegistry::deleteObject(const Handle<Fence_t>& handle) {
    m_manager.deleteChild(*this, handle);
}

void VulkanFenceRegistry::destroy(VulkanDevice& device, VulkanFence& fence) {
    closeExternalHandle(fence.externalHandle);
    vkDestroyFence(device.device, fence.fence, nullptr);
}

} // namespace TarnGpu

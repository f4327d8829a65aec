/*
 * Creates semaphores for a device, optionally exportable as a file descriptor, and stores them as
 * registry entries. Creation checks the device and the export entry point first, then makes and
 * names the semaphore, and last fetches an opaque descriptor if one was asked for. Deletion goes
 * through the resource manager, and destroy frees both the descriptor and the semaphore.
 */
#include "TarnGpu/vulkan/vulkan_gpu_semaphore_registry.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

namespace TarnGpu {

Handle<GpuSemaphore_t> VulkanGpuSemaphoreRegistry::create(const Handle<Device_t>& deviceHandle,
                                                          const GpuSemaphoreOptions& options) {
    VulkanDevice* device = m_manager.getDevice(deviceHandle);
    if (!device) {
        Logger::logger()->error("Error when creating semaphore: {}", int(VK_ERROR_INITIALIZATION_FAILED));
        return {};
    }
    const bool exportable = bool(options.externalSemaphoreHandleType);
    // Refused before anything is made, so this return has nothing to clean up.
    if (exportable && !device->vkGetSemaphoreFdKHR) {
        Logger::logger()->error("Error when creating semaphore: {}", int(VK_ERROR_FEATURE_NOT_PRESENT));
        return {};
    }
    VkExportSemaphoreCreateInfo exportInfo{VK_STRUCTURE_TYPE_EXPORT_SEMAPHORE_CREATE_INFO};
    // No semaphore type is chained, so Vulkan makes a binary semaphore, not a timeline one.
    VkSemaphoreCreateInfo info{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    if (exportable) {
        exportInfo.handleTypes = options.externalSemaphoreHandleType.toInt();
        info.pNext = &exportInfo;
    }
    VkSemaphore vkSemaphore = VK_NULL_HANDLE;
    const VkResult result = vkCreateSemaphore(device->device, &info, nullptr, &vkSemaphore);
    if (result != VK_SUCCESS) {
        Logger::logger()->error("Error when creating semaphore: {}", int(result));
        return {};
    }
    device->setObjectName(VK_OBJECT_TYPE_SEMAPHORE, uint64_t(vkSemaphore), options.label);
    VulkanGpuSemaphore semaphore;
    semaphore.semaphore = vkSemaphore;
    semaphore.device = deviceHandle;
    // Other exportable types get no descriptor here. For sync descriptors Vulkan wants a signal
    // pending, which a new semaphore lacks.
    if (exportable &&
        options.externalSemaphoreHandleType.testFlag(ExternalSemaphoreHandleTypeFlagBits::OpaqueFD)) {
        VkSemaphoreGetFdInfoKHR fdInfo{VK_STRUCTURE_TYPE_SEMAPHORE_GET_FD_INFO_KHR};
        fdInfo.semaphore = vkSemaphore;
        fdInfo.handleType = VK_EXTERNAL_SEMAPHORE_HANDLE_TYPE_OPAQUE_FD_BIT;
        if (device->vkGetSemaphoreFdKHR(device->device, &fdInfo, &semaphore.externalHandle) != VK_SUCCESS)
            semaphore.externalHandle = -1;
    }
    return emplace(std::move(semaphore));
}

void VulkanGpuSemaphoreRegistry::deleteObject(const Handle<GpuSemaphore_t>& handle) {
    m_manager.deleteChild(*this, handle);
}

void VulkanGpuSemaphoreRegistry::destroy(VulkanDevice& device, VulkanGpuSemaphore& semaphore) {
    // An exported descriptor belongs to the application, and destroying the semaphore would not
    // close it.
    closeExternalHandle(semaphore.externalHandle);
    vkDestroySemaphore(device.device, semaphore.semaphore, nullptr);
}

} // namespace TarnGpu

/*
 * Creates buffers with their memory, optionally exports that memory as a file descriptor, and
 * optionally fills it with initial data. Exportable buffers come from a separate allocator, and
 * each buffer remembers its allocator so that destroy returns it to the right one. A failed export
 * still yields a buffer, while a failed upload of the initial data undoes the creation and gives
 * an empty handle.
 */
#include "TarnGpu/vulkan/vulkan_buffer_registry.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

#include <cstring>

namespace TarnGpu {

Handle<Buffer_t> VulkanBufferRegistry::create(const Handle<Device_t>& deviceHandle,
                                              const BufferOptions& options, const void* initialData) {
    VulkanDevice* device = m_manager.getDevice(deviceHandle);
    if (!device) {
        Logger::logger()->error("Error when creating buffer: {}", int(VK_ERROR_INITIALIZATION_FAILED));
        return {};
    }
    const bool exportable = bool(options.externalMemoryHandleType);
    VulkanMemoryAllocator* allocator = exportable ? device->externalAllocator.get() : device->allocator.get();
    // A device may lack the external allocator; an export request then fails here instead of
    // falling back to ordinary memory.
    if (!allocator) {
        Logger::logger()->error("Error when creating buffer: {}", int(VK_ERROR_FEATURE_NOT_PRESENT));
        return {};
    }

    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = options.size;
    info.usage = options.usage.toInt();
    info.sharingMode = static_cast<VkSharingMode>(options.sharingMode);
    // Vulkan reads the queue family list only for concurrent sharing and ignores it for exclusive
    // buffers.
    info.queueFamilyIndexCount = uint32_t(options.queueTypeIndices.size());
    info.pQueueFamilyIndices = options.queueTypeIndices.data();
    VkExternalMemoryBufferCreateInfo externalInfo{VK_STRUCTURE_TYPE_EXTERNAL_MEMORY_BUFFER_CREATE_INFO};
    if (exportable) {
        externalInfo.handleTypes = options.externalMemoryHandleType.toInt();
        // externalInfo is declared outside this block because info still points to it when the
        // buffer is created below.
        info.pNext = &externalInfo;
    }

    VkBuffer vkBuffer = VK_NULL_HANDLE;
    MemoryAllocation* allocation = nullptr;
    const VkResult result =
        allocator->createBuffer(info, options.memoryUsage, exportable, &vkBuffer, &allocation);
    if (result != VK_SUCCESS) {
        Logger::logger()->error("Error when creating buffer: {}", int(result));
        return {};
    }
    device->setObjectName(VK_OBJECT_TYPE_BUFFER, uint64_t(vkBuffer), options.label);

    VulkanBuffer buffer;
    buffer.buffer = vkBuffer;
    buffer.allocation = allocation;
    buffer.allocator = allocator;
    buffer.device = deviceHandle;
    buffer.size = options.size;
    buffer.usage = options.usage;
    if (exportable && device->vkGetMemoryFdKHR) {
        VkMemoryGetFdInfoKHR fdInfo{VK_STRUCTURE_TYPE_MEMORY_GET_FD_INFO_KHR};
        fdInfo.memory = allocation->memory;
        fdInfo.handleType = VK_EXTERNAL_MEMORY_HANDLE_TYPE_OPAQUE_FD_BIT;
        // On success the descriptor belongs to the application, so it has to be closed even though
        // the memory is freed separately. A failure leaves -1 and the buffer remains usable
        // without export.
        if (device->vkGetMemoryFdKHR(device->device, &fdInfo, &buffer.externalFd) != VK_SUCCESS)
            buffer.externalFd = -1;
    }

    if (initialData) {
        void* mapped = buffer.map();
        if (!mapped) {
            // A buffer whose contents are undefined is no buffer to hand out.
            Logger::logger()->error("Unable to map buffer {} for its initial data; it is not created",
                                    options.label);
            // The buffer has no handle yet, so nobody else could release the descriptor and the
            // memory.
            closeExternalHandle(buffer.externalFd);
            allocator->destroyBuffer(buffer.buffer, buffer.allocation);
            return {};
        }
        // Copies the full buffer size, so initialData must point to at least options.size bytes.
        std::memcpy(mapped, initialData, options.size);
        // Memory that is not host coherent needs a flush before the GPU can see the CPU's writes.
        buffer.flush();
        buffer.unmap();
    }
    return emplace(std::move(buffer));
}

void VulkanBufferRegistry::deleteObject(const Handle<Buffer_t>& handle) {
    m_manager.deleteChild(*this, handle);
}

void VulkanBufferRegistry::destroy(VulkanDevice&, VulkanBuffer& buffer) {
    closeExternalHandle(buffer.externalFd);
    // The allocator is a plain pointer held by the buffer, so it must outlive every buffer made
    // from it.
    buffer.allocator->destroyBuffer(buffer.buffer, buffer.allocation);
}

} // namespace TarnGpu

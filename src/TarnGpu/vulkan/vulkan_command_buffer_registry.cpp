/*
 * Allocates command buffers from the pool that matches a queue's family. A valid queue handle is
 * looked up among the device's queues, and an invalid one selects the first queue. The pool is
 * stored with the buffer, because freeing it needs the same pool.
 */
#include "TarnGpu/vulkan/vulkan_command_buffer_registry.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

namespace TarnGpu {

Handle<CommandBuffer_t> VulkanCommandBufferRegistry::create(const Handle<Device_t>& deviceHandle,
                                                            const Handle<Queue_t>& queueHandle,
                                                            CommandBufferLevel level) {
    VulkanDevice* device = m_manager.getDevice(deviceHandle);
    if (!device)
        return {};
    const QueueDescription* description = nullptr;
    if (queueHandle.isValid()) {
        // Handles are compared, not indices. A queue that belongs to another device is not found
        // and ends in the error below.
        for (const auto& d : device->queueDescriptions)
            if (d.queue == queueHandle)
                description = &d;
        if (!description) {
            Logger::logger()->error("Cannot find requested queue for device");
            return {};
        }
    } else {
        if (device->queueDescriptions.empty()) {
            // Without this check, front() on an empty list would be undefined behaviour.
            Logger::logger()->error("No more queue descriptors available for device");
            return {};
        }
        description = &device->queueDescriptions.front();
    }
    // A command buffer can be submitted only to queues of the family its pool was made for, so the
    // queue's type index decides the pool.
    const VkCommandPool pool = device->commandPool(description->queueTypeIndex);
    if (pool == VK_NULL_HANDLE)
        return {};

    VkCommandBufferAllocateInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    info.commandPool = pool;
    // Relies on CommandBufferLevel having the same numbers as VkCommandBufferLevel.
    info.level = static_cast<VkCommandBufferLevel>(level);
    info.commandBufferCount = 1;
    VkCommandBuffer vkCommandBuffer = VK_NULL_HANDLE;
    const VkResult result = vkAllocateCommandBuffers(device->device, &info, &vkCommandBuffer);
    if (result != VK_SUCCESS) {
        Logger::logger()->error("Error when creating allocating command buffers: {}", int(result));
        return {};
    }
    VulkanCommandBuffer commandBuffer;
    commandBuffer.commandBuffer = vkCommandBuffer;
    commandBuffer.commandPool = pool;
    commandBuffer.vkDevice = device->device;
    commandBuffer.level = level;
    commandBuffer.device = deviceHandle;
    return emplace(std::move(commandBuffer));
}

void VulkanCommandBufferRegistry::deleteObject(const Handle<CommandBuffer_t>& handle) {
    m_manager.deleteChild(*this, handle);
}

void VulkanCommandBufferRegistry::destroy(VulkanDevice& device, VulkanCommandBuffer& commandBuffer) {
    // Vulkan forbids freeing a buffer whose execution is still pending, so the GPU must be done
    // with it by now.
    vkFreeCommandBuffers(device.device, commandBuffer.commandPool, 1, &commandBuffer.commandBuffer);
}

} // namespace TarnGpu

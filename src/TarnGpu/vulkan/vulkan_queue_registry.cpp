/*
 * Stores queues in the pool, then writes each one's own handle into it, since that handle exists
 * only once emplace has returned.
 */
#include "TarnGpu/vulkan/vulkan_queue_registry.h"

#include "TarnGpu/vulkan/vulkan_resource_manager.h"

namespace TarnGpu {

Handle<Queue_t> VulkanQueueRegistry::create(const Handle<Device_t>& device, VkQueue queue) {
    const Handle<Queue_t> handle = emplace(VulkanQueue(&m_manager, queue, device));
    get(handle)->self = handle;
    return handle;
}

void VulkanQueueRegistry::deleteObject(const Handle<Queue_t>& handle) {
    remove(handle);
}

} // namespace TarnGpu

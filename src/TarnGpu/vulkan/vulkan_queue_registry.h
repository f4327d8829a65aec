#pragma once

#include "TarnGpu/vulkan/vulkan_queue.h"
#include "TarnGpu/vulkan/vulkan_registry.h"

namespace TarnGpu {

// A device's queues are made with it and go with it.
class VulkanQueueRegistry : public VulkanRegistry<VulkanQueue, Queue_t> {
public:
    using VulkanRegistry::VulkanRegistry;

    Handle<Queue_t> create(const Handle<Device_t>& device, VkQueue queue);
    void deleteObject(const Handle<Queue_t>& handle);
};

} // namespace TarnGpu

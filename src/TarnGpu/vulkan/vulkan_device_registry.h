#pragma once

#include "TarnGpu/adapter_options.h"
#include "TarnGpu/vulkan/vulkan_device.h"
#include "TarnGpu/vulkan/vulkan_registry.h"

#include <vector>

namespace TarnGpu {

class VulkanDeviceRegistry : public VulkanRegistry<VulkanDevice, Device_t> {
public:
    using VulkanRegistry::VulkanRegistry;

    // The queues asked for (one of the first type when none are) come back in
    // `usedQueueRequests`, for the device to fetch.
    Handle<Device_t> create(const Handle<Adapter_t>& adapter, const DeviceOptions& options,
                            std::vector<QueueRequest>& usedQueueRequests);
    // Waits for the device to be idle, then releases what was made on it
    // (users before what they use), its pools and caches, its queues and
    // itself.
    void deleteObject(const Handle<Device_t>& handle);
};

} // namespace TarnGpu

/*
 * Declares the registry that hands out ranges of a device's timestamp query pool as recorders and
 * gives each range back on destroy.
 */
#pragma once

#include "TarnGpu/vulkan/vulkan_registry.h"
#include "TarnGpu/vulkan/vulkan_timestamp_query_recorder.h"

#include <cstdint>

namespace TarnGpu {

class VulkanDevice;

class VulkanTimestampQueryRecorderRegistry
    : public VulkanRegistry<VulkanTimestampQueryRecorder, TimestampQueryRecorder_t> {
public:
    using VulkanRegistry::VulkanRegistry;

    // The command recorder must be unfinished and outside a render pass, or the returned handle is
    // empty.
    Handle<TimestampQueryRecorder_t> create(const Handle<Device_t>& device,
                                            const Handle<CommandRecorder_t>& commandRecorder,
                                            uint32_t queryCount);
    void deleteObject(const Handle<TimestampQueryRecorder_t>& handle);
    void destroy(VulkanDevice& device, VulkanTimestampQueryRecorder& recorder);
};

} // namespace TarnGpu

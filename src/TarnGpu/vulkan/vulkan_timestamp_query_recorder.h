/*
 * Declares a recorder that writes timestamps into a range of a query pool and reads them back.
 */
#pragma once

#include "TarnGpu/api/api_objects.h"

#include <vulkan/vulkan.h>

namespace TarnGpu {

class VulkanResourceManager;

class VulkanTimestampQueryRecorder : public ApiTimestampQueryRecorder {
public:
    VulkanTimestampQueryRecorder() = default;

    void writeTimestamp(PipelineStageFlags stage) override;
    std::vector<uint64_t> queryResults() override;
    void reset() override;
    float timestampPeriod() const override { return period; }

    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
    VkQueryPool queryPool = VK_NULL_HANDLE;
    VkDevice vkDevice = VK_NULL_HANDLE;
    Handle<Device_t> device;
    uint32_t firstQuery = 0;
    uint32_t queryCount = 0;
    // Slots used since the last reset. With firstQuery 8 and written 2, the next timestamp goes to
    // query 10.
    uint32_t written = 0;
    float period = 1.0f;
};

} // namespace TarnGpu

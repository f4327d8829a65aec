#pragma once

#include "TarnGpu/api/api_objects.h"

#include <optional>
#include <vulkan/vulkan.h>

namespace TarnGpu {

class VulkanResourceManager;
class VulkanCommandRecorder;

class VulkanTimestampQueryRecorder : public ApiTimestampQueryRecorder {
public:
    VulkanTimestampQueryRecorder() = default;

    void writeTimestamp(PipelineStageFlags stage) override;
    std::vector<std::optional<uint64_t>> queryResults() override;
    void reset() override;
    float timestampPeriod() const override { return period; }

    VulkanResourceManager* resourceManager = nullptr;
    // Reached through for every command, never kept as a raw command buffer.
    Handle<CommandRecorder_t> parent;
    VkQueryPool queryPool = VK_NULL_HANDLE;
    VkDevice vkDevice = VK_NULL_HANDLE;
    Handle<Device_t> device;
    uint32_t firstQuery = 0;
    uint32_t queryCount = 0;
    uint32_t written = 0; // queries written, one per view of a multiview pass
    float period = 1.0f;

private:
    const VulkanCommandRecorder* recorder(const char* operation) const;
};

} // namespace TarnGpu

#include "TarnGpu/vulkan/vulkan_timestamp_query_recorder.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_enums.h"

namespace TarnGpu {

void VulkanTimestampQueryRecorder::writeTimestamp(PipelineStageFlags stage) {
    uint32_t query = firstQuery + written;
    if (written >= queryCount) {
        Logger::logger()->warn("TimestampQueryRecorder query count exceeded, overwriting last query");
        query = firstQuery + queryCount - 1;
        // A written query must be reset before it takes a new value. Like any
        // reset this has to happen outside a render pass.
        vkCmdResetQueryPool(commandBuffer, queryPool, query, 1);
    } else {
        ++written;
    }
    vkCmdWriteTimestamp(
        commandBuffer,
        static_cast<VkPipelineStageFlagBits>(pipelineStageFlagsToVkPipelineStageFlagBits(stage)), queryPool,
        query);
}

std::vector<uint64_t> VulkanTimestampQueryRecorder::queryResults() {
    if (written == 0)
        return {};
    // Each query comes back as its value followed by its availability.
    std::vector<uint64_t> raw(size_t(written) * 2);
    const VkResult result = vkGetQueryPoolResults(
        vkDevice, queryPool, firstQuery, written, raw.size() * sizeof(uint64_t), raw.data(),
        2 * sizeof(uint64_t), VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WITH_AVAILABILITY_BIT);
    if (result == VK_NOT_READY)
        Logger::logger()->warn("Timestamp query results not ready");
    else if (result != VK_SUCCESS)
        Logger::logger()->error("Error when retrieving timestamp query results: {}", int(result));
    std::vector<uint64_t> timestamps(written);
    for (uint32_t i = 0; i < written; ++i)
        timestamps[i] = raw[2 * i];
    return timestamps;
}

void VulkanTimestampQueryRecorder::reset() {
    vkCmdResetQueryPool(commandBuffer, queryPool, firstQuery, queryCount);
    written = 0;
}

} // namespace TarnGpu

#include "TarnGpu/vulkan/vulkan_timestamp_query_recorder.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_enums.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

namespace TarnGpu {

const VulkanCommandRecorder* VulkanTimestampQueryRecorder::recorder(const char* operation) const {
    const VulkanCommandRecorder* commandRecorder = resourceManager->getCommandRecorder(parent);
    if (!commandRecorder) {
        Logger::logger()->error("{} called on timestamps whose command recorder is gone", operation);
        return nullptr;
    }
    // Its buffer belongs to the submitter by then and may be on the GPU.
    if (commandRecorder->finished) {
        Logger::logger()->error("{} called on timestamps whose command recorder has finished", operation);
        return nullptr;
    }
    return commandRecorder;
}

void VulkanTimestampQueryRecorder::writeTimestamp(PipelineStageFlags stage) {
    const VulkanCommandRecorder* commandRecorder = recorder("writeTimestamp");
    if (!commandRecorder)
        return;
    // Inside a multiview pass a write fills one query per view, in a row.
    const bool inRenderPass = commandRecorder->openPass == VulkanCommandRecorder::OpenPass::Render;
    const uint32_t views = inRenderPass ? commandRecorder->openViewCount : 1;
    if (views > queryCount) {
        Logger::logger()->error("A timestamp over {} views does not fit a recorder of {} queries", views,
                                queryCount);
        return;
    }
    const VkCommandBuffer commandBuffer = commandRecorder->vkCommandBuffer();
    uint32_t query = firstQuery + written;
    if (written + views > queryCount) {
        Logger::logger()->warn("TimestampQueryRecorder query count exceeded, overwriting last query");
        // A written query must be reset before it takes a new value, and a
        // reset cannot happen inside a render pass.
        if (inRenderPass) {
            Logger::logger()->error("Cannot overwrite a timestamp query inside a render pass");
            return;
        }
        query = firstQuery + queryCount - views;
        vkCmdResetQueryPool(commandBuffer, queryPool, query, views);
        written = queryCount;
    } else {
        written += views;
    }
    vkCmdWriteTimestamp(
        commandBuffer,
        static_cast<VkPipelineStageFlagBits>(pipelineStageFlagsToVkPipelineStageFlagBits(stage)), queryPool,
        query);
}

std::vector<std::optional<uint64_t>> VulkanTimestampQueryRecorder::queryResults() {
    if (written == 0)
        return {};
    // Each query comes back as its value followed by its availability; a
    // query the GPU has not written yet has availability 0 and no value.
    std::vector<uint64_t> raw(size_t(written) * 2);
    const VkResult result = vkGetQueryPoolResults(
        vkDevice, queryPool, firstQuery, written, raw.size() * sizeof(uint64_t), raw.data(),
        2 * sizeof(uint64_t), VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WITH_AVAILABILITY_BIT);
    std::vector<std::optional<uint64_t>> timestamps(written);
    if (result == VK_NOT_READY) {
        Logger::logger()->warn("Timestamp query results not ready");
    } else if (result != VK_SUCCESS) {
        Logger::logger()->error("Error when retrieving timestamp query results: {}", int(result));
        return timestamps;
    }
    for (uint32_t i = 0; i < written; ++i)
        if (raw[2 * i + 1] != 0)
            timestamps[i] = raw[2 * i];
    return timestamps;
}

void VulkanTimestampQueryRecorder::reset() {
    const VulkanCommandRecorder* commandRecorder = recorder("reset");
    if (!commandRecorder)
        return;
    if (commandRecorder->openPass == VulkanCommandRecorder::OpenPass::Render) {
        Logger::logger()->error("Cannot reset timestamp queries inside a render pass");
        return;
    }
    vkCmdResetQueryPool(commandRecorder->vkCommandBuffer(), queryPool, firstQuery, queryCount);
    written = 0;
}

} // namespace TarnGpu

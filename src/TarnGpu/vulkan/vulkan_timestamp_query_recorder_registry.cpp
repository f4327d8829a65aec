#include "TarnGpu/vulkan/vulkan_timestamp_query_recorder_registry.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

#include <optional>

namespace TarnGpu {

Handle<TimestampQueryRecorder_t>
VulkanTimestampQueryRecorderRegistry::create(const Handle<Device_t>& deviceHandle,
                                             const Handle<CommandRecorder_t>& commandRecorderHandle,
                                             uint32_t queryCount) {
    VulkanDevice* device = m_manager.getDevice(deviceHandle);
    VulkanCommandRecorder* commandRecorder = m_manager.getCommandRecorder(commandRecorderHandle);
    if (!device || !commandRecorder) {
        Logger::logger()->error("Could not find a valid command recorder");
        return {};
    }
    // Its reset would be recorded into a buffer that is no longer the
    // recorder's.
    if (commandRecorder->finished) {
        Logger::logger()->error("Cannot begin timestamp recording on a command recorder that has finished");
        return {};
    }
    const VkQueryPool pool = device->timestampQueryPool();
    if (pool == VK_NULL_HANDLE)
        return {};
    const std::optional<uint32_t> first = device->allocateTimestampRange(queryCount);
    if (!first) {
        Logger::logger()->error("Timestamp query pool exhausted: {} queries requested", queryCount);
        return {};
    }
    // The range may have served an earlier recorder; queries must be reset
    // before they are written again, and a reset cannot happen inside a
    // render pass.
    if (commandRecorder->openPass == VulkanCommandRecorder::OpenPass::Render) {
        Logger::logger()->error("Cannot begin timestamp recording inside a render pass");
        device->releaseTimestampRange(*first);
        return {};
    }
    vkCmdResetQueryPool(commandRecorder->vkCommandBuffer(), pool, *first, queryCount);

    VulkanTimestampQueryRecorder recorder;
    recorder.resourceManager = &m_manager;
    recorder.parent = commandRecorderHandle;
    recorder.queryPool = pool;
    recorder.vkDevice = device->device;
    recorder.device = deviceHandle;
    recorder.firstQuery = *first;
    recorder.queryCount = queryCount;
    if (const VulkanAdapter* adapter = m_manager.getAdapter(device->adapter))
        recorder.period = adapter->properties().limits.timestampPeriod;
    return emplace(std::move(recorder));
}

void VulkanTimestampQueryRecorderRegistry::deleteObject(const Handle<TimestampQueryRecorder_t>& handle) {
    // Its range may not serve another recorder before the GPU wrote it.
    m_manager.deleteChild(*this, handle);
}

void VulkanTimestampQueryRecorderRegistry::destroy(VulkanDevice& device,
                                                   VulkanTimestampQueryRecorder& recorder) {
    device.releaseTimestampRange(recorder.firstQuery);
}

} // namespace TarnGpu

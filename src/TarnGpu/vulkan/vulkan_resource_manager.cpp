#include "TarnGpu/vulkan/vulkan_resource_manager.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_enums.h"

#include <algorithm>
#include <optional>

namespace TarnGpu {

VulkanResourceManager::VulkanResourceManager() = default;
VulkanResourceManager::~VulkanResourceManager() = default;

// --- Swapchain -------------------------------------------------------------

// --- Texture ---------------------------------------------------------------

// --- Texture view ----------------------------------------------------------

// --- Buffer ----------------------------------------------------------------

// --- Shader module ---------------------------------------------------------

// --- Bind group layout and pipeline layout ---------------------------------

// --- Bind group ------------------------------------------------------------

// --- Sampler ---------------------------------------------------------------

// --- Fence and semaphore ---------------------------------------------------

// --- Command buffers and recorders -----------------------------------------

void VulkanResourceManager::deleteRenderPassCommandRecorder(
    const Handle<RenderPassCommandRecorder_t>& handle) {
    // Left open, the pass would make every later command of its recorder, and
    // its finish(), invalid.
    if (VulkanRenderPassCommandRecorder* pass = m_renderPassRecorders.get(handle);
        pass && !pass->ended && m_commandRecorders.get(pass->parent)) {
        Logger::logger()->error("A render pass was dropped without end(); it is ended now");
        pass->end();
    }
    m_renderPassRecorders.remove(handle);
}

// --- Timestamp queries -----------------------------------------------------

Handle<TimestampQueryRecorder_t>
VulkanResourceManager::createTimestampQueryRecorder(const Handle<Device_t>& deviceHandle,
                                                    const Handle<CommandRecorder_t>& commandRecorderHandle,
                                                    uint32_t queryCount) {
    VulkanDevice* device = m_devices.get(deviceHandle);
    VulkanCommandRecorder* commandRecorder = m_commandRecorders.get(commandRecorderHandle);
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
    recorder.resourceManager = this;
    recorder.parent = commandRecorderHandle;
    recorder.queryPool = pool;
    recorder.vkDevice = device->device;
    recorder.device = deviceHandle;
    recorder.firstQuery = *first;
    recorder.queryCount = queryCount;
    if (const VulkanAdapter* adapter = m_adapters.get(device->adapter))
        recorder.period = adapter->properties().limits.timestampPeriod;
    return m_timestampRecorders.emplace(std::move(recorder));
}

void VulkanResourceManager::deleteTimestampQueryRecorder(const Handle<TimestampQueryRecorder_t>& handle) {
    // Its range may not serve another recorder before the GPU wrote it.
    deleteChild(m_timestampRecorders, handle);
}

void VulkanResourceManager::destroy(VulkanDevice& device, VulkanTimestampQueryRecorder& recorder) {
    device.releaseTimestampRange(recorder.firstQuery);
}

} // namespace TarnGpu

/*
 * Creates command recorders and gives up those that are dropped. Creating one first makes a
 * command buffer through the resource manager, then stores a recorder that refers to it by handle
 * and by raw Vulkan handle. Deleting one has to settle who owns that buffer, which the recorder's
 * finished flag decides.
 */
#include "TarnGpu/vulkan/vulkan_command_recorder_registry.h"

#include "TarnGpu/vulkan/vulkan_resource_manager.h"

namespace TarnGpu {

Handle<CommandRecorder_t> VulkanCommandRecorderRegistry::create(const Handle<Device_t>& deviceHandle,
                                                                const CommandRecorderOptions& options) {
    // The buffer comes first because the recorder copies its pool and Vulkan handle. If it cannot
    // be made, the result is an empty handle and no recorder is stored.
    const Handle<CommandBuffer_t> commandBufferHandle =
        m_manager.createCommandBuffer(deviceHandle, options.queue, options.level);
    VulkanCommandBuffer* commandBuffer = m_manager.getCommandBuffer(commandBufferHandle);
    if (!commandBuffer)
        return {};
    if (const VulkanDevice* device = m_manager.getDevice(deviceHandle))
        device->setObjectName(VK_OBJECT_TYPE_COMMAND_BUFFER, uint64_t(commandBuffer->commandBuffer),
                              options.label);
    VulkanCommandRecorder recorder;
    recorder.resourceManager = &m_manager;
    recorder.commandPool = commandBuffer->commandPool;
    recorder.commandBuffer = commandBufferHandle;
    recorder.recordingBuffer = commandBuffer->commandBuffer;
    recorder.device = deviceHandle;
    return emplace(std::move(recorder));
}

void VulkanCommandRecorderRegistry::deleteObject(const Handle<CommandRecorder_t>& handle) {
    // After finish the command buffer belongs to whoever submits it. A
    // recorder given up before that is the only owner of its buffer.
    if (const VulkanCommandRecorder* recorder = get(handle); recorder && !recorder->finished)
        m_manager.deleteCommandBuffer(recorder->commandBuffer);
    // This comes last because the recorder pointer read above refers to the entry removed here.
    remove(handle);
}

} // namespace TarnGpu

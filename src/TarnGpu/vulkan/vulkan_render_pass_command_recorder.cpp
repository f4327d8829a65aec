/*
 * Records the commands of render and compute passes into the command buffer of the recorder that
 * opened them. A command first asks recording() for that buffer and is dropped, with an error
 * logged, if the pass has ended or the recorder is gone; it then looks up the resources it names
 * and is dropped if one is missing. setPipeline remembers its pipeline, whose layout later serves
 * push constants and bind groups, so it has to come before pushConstant, and before setBindGroup
 * unless that call brings a layout. end() cuts the pass off from its recorder, which makes further
 * commands fail at the first step.
 */
#include "TarnGpu/vulkan/vulkan_render_pass_command_recorder.h"

#include "TarnGpu/utils/logging.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"

namespace TarnGpu {

namespace {

// The layout passed by the caller wins. If it does not resolve, the layout of the current pipeline
// is used, and if that fails too the result is null, which bindGroup takes as a reason to bind
// nothing.
VkPipelineLayout resolveLayout(VulkanResourceManager* resourceManager, const Handle<PipelineLayout_t>& given,
                               const Handle<PipelineLayout_t>& fromPipeline) {
    if (const VulkanPipelineLayout* layout = resourceManager->getPipelineLayout(given))
        return layout->pipelineLayout;
    if (const VulkanPipelineLayout* layout = resourceManager->getPipelineLayout(fromPipeline))
        return layout->pipelineLayout;
    return VK_NULL_HANDLE;
}

// Shared by both pass types, which differ in the bind point they pass. Binds one descriptor set at
// index `group` and leaves the other indices alone.
void bindGroup(VulkanResourceManager* resourceManager, VkCommandBuffer commandBuffer,
               VkPipelineBindPoint bindPoint, uint32_t group, const Handle<BindGroup_t>& bindGroupHandle,
               VkPipelineLayout layout, const std::vector<uint32_t>& dynamicOffsets) {
    const VulkanBindGroup* bindGroup = resourceManager->getBindGroup(bindGroupHandle);
    if (!bindGroup || layout == VK_NULL_HANDLE)
        return;
    // Vulkan expects one offset for each dynamic buffer in the set, in binding order. With an
    // empty vector the count is 0 and the data pointer is not read.
    vkCmdBindDescriptorSets(commandBuffer, bindPoint, layout, group, 1, &bindGroup->descriptorSet,
                            uint32_t(dynamicOffsets.size()), dynamicOffsets.data());
}

// The command buffer a pass records into: its recorder's, looked up anew for
// every command. An ended pass has no recorder any more, so one lookup serves
// both checks; the error says which it was.
VkCommandBuffer passCommandBuffer(VulkanResourceManager* resourceManager,
                                  const Handle<CommandRecorder_t>& parent, bool ended, const char* pass,
                                  const char* operation) {
    if (const VulkanCommandRecorder* recorder = resourceManager->getCommandRecorder(parent))
        return recorder->recordingBuffer;
    if (ended)
        Logger::logger()->error("{} called on a {} pass that has ended", operation, pass);
    else
        Logger::logger()->error("{} called on a {} pass whose command recorder is gone", operation, pass);
    return VK_NULL_HANDLE;
}

// Lets the recorder begin another pass and cuts the pass off from it.
void closePass(VulkanResourceManager* resourceManager, Handle<CommandRecorder_t>& parent) {
    if (VulkanCommandRecorder* recorder = resourceManager->getCommandRecorder(parent))
        recorder->openPass = VulkanCommandRecorder::OpenPass::None;
    // The parent is cleared even if the recorder is already gone. With an empty handle the lookup
    // in passCommandBuffer finds nothing, which is what stops commands after end().
    parent = {};
}

} // namespace

// Binds the pipeline and then remembers its handle. If the lookup fails, neither happens, so the
// previous pipeline stays both bound and remembered and the two cannot drift apart.
void VulkanRenderPassCommandRecorder::setPipeline(const Handle<GraphicsPipeline_t>& pipelineHandle) {
    const VkCommandBuffer commandBuffer = recording("setPipeline");
    if (!commandBuffer)
        return;
    const VulkanGraphicsPipeline* graphicsPipeline = resourceManager->getGraphicsPipeline(pipelineHandle);
    if (!graphicsPipeline)
        return;
    vkCmdBindPipeline(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, graphicsPipeline->pipeline);
    pipeline = pipelineHandle;
}

// Binds a single buffer to vertex binding `index`; other bindings keep what they had. The offset
// is in bytes.
void VulkanRenderPassCommandRecorder::setVertexBuffer(uint32_t index, const Handle<Buffer_t>& bufferHandle,
                                                      uint64_t offset) {
    const VkCommandBuffer commandBuffer = recording("setVertexBuffer");
    if (!commandBuffer)
        return;
    const VulkanBuffer* buffer = resourceManager->getBuffer(bufferHandle);
    if (!buffer)
        return;
    // Vulkan takes an array here, and reads it during the call, so a local one is enough.
    const VkDeviceSize offsets[] = {offset};
    vkCmdBindVertexBuffers(commandBuffer, index, 1, &buffer->buffer, offsets);
}

// The offset is in bytes and has to be a multiple of the index size: 2 for 16-bit indices, 4 for
// 32-bit ones. The cast relies on IndexType having the values of VkIndexType.
void VulkanRenderPassCommandRecorder::setIndexBuffer(const Handle<Buffer_t>& bufferHandle, uint64_t offset,
                                                     IndexType indexType) {
    const VkCommandBuffer commandBuffer = recording("setIndexBuffer");
    if (!commandBuffer)
        return;
    const VulkanBuffer* buffer = resourceManager->getBuffer(bufferHandle);
    if (!buffer)
        return;
    vkCmdBindIndexBuffer(commandBuffer, buffer->buffer, offset, static_cast<VkIndexType>(indexType));
}

void VulkanRenderPassCommandRecorder::setBindGroup(uint32_t group, const Handle<BindGroup_t>& bindGroupHandle,
                                                   const Handle<PipelineLayout_t>& pipelineLayout,
                                                   const std::vector<uint32_t>& dynamicBufferOffsets) {
    const VkCommandBuffer commandBuffer = recording("setBindGroup");
    if (!commandBuffer)
        return;
    // Stays empty until a pipeline has been set. In that case a call without a usable layout of
    // its own ends with a null layout and binds nothing.
    Handle<PipelineLayout_t> pipelineLayoutOfPipeline;
    if (const VulkanGraphicsPipeline* p = resourceManager->getGraphicsPipeline(pipeline))
        pipelineLayoutOfPipeline = p->pipelineLayout;
    bindGroup(resourceManager, commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, group, bindGroupHandle,
              resolveLayout(resourceManager, pipelineLayout, pipelineLayoutOfPipeline), dynamicBufferOffsets);
}

// Sets viewport 0. The values are passed on unchanged, so with a positive height y grows
// downwards, as Vulkan defines it.
void VulkanRenderPassCommandRecorder::setViewport(const Viewport& viewport) {
    const VkCommandBuffer commandBuffer = recording("setViewport");
    if (!commandBuffer)
        return;
    const VkViewport v{viewport.x,      viewport.y,        viewport.width,
                       viewport.height, viewport.minDepth, viewport.maxDepth};
    vkCmdSetViewport(commandBuffer, 0, 1, &v);
}

// Sets scissor 0. The offset is signed, but Vulkan does not accept a negative one.
void VulkanRenderPassCommandRecorder::setScissor(const Rect2D& scissor) {
    const VkCommandBuffer commandBuffer = recording("setScissor");
    if (!commandBuffer)
        return;
    const VkRect2D r{{scissor.offset.x, scissor.offset.y}, {scissor.extent.width, scissor.extent.height}};
    vkCmdSetScissor(commandBuffer, 0, 1, &r);
}

// The face mask chooses whether the front faces, the back faces or both get the new reference. Its
// bits are passed through and have to match Vulkan's.
void VulkanRenderPassCommandRecorder::setStencilReference(StencilFaceFlags faceMask, uint32_t reference) {
    const VkCommandBuffer commandBuffer = recording("setStencilReference");
    if (!commandBuffer)
        return;
    vkCmdSetStencilReference(commandBuffer, faceMask.toInt(), reference);
}

// Records the draws in list order through the single-command overload. Each one looks up the
// command buffer again, so three draws on an ended pass log three errors, while an empty list does
// nothing at all.
void VulkanRenderPassCommandRecorder::draw(const std::vector<DrawCommand>& commands) {
    for (const auto& command : commands)
        draw(command);
}

void VulkanRenderPassCommandRecorder::draw(const DrawCommand& c) {
    const VkCommandBuffer commandBuffer = recording("draw");
    if (!commandBuffer)
        return;
    vkCmdDraw(commandBuffer, c.vertexCount, c.instanceCount, c.firstVertex, c.firstInstance);
}

void VulkanRenderPassCommandRecorder::drawIndexed(const std::vector<DrawIndexedCommand>& commands) {
    for (const auto& command : commands)
        drawIndexed(command);
}

// firstIndex counts indices, not bytes, from the offset given to setIndexBuffer. vertexOffset is
// added to the index that was read: index 5 with an offset of 100 fetches vertex 105.
void VulkanRenderPassCommandRecorder::drawIndexed(const DrawIndexedCommand& c) {
    const VkCommandBuffer commandBuffer = recording("drawIndexed");
    if (!commandBuffer)
        return;
    vkCmdDrawIndexed(commandBuffer, c.indexCount, c.instanceCount, c.firstIndex, c.vertexOffset,
                     c.firstInstance);
}

void VulkanRenderPassCommandRecorder::drawIndirect(const std::vector<DrawIndirectCommand>& commands) {
    for (const auto& command : commands)
        drawIndirect(command);
}

// The draw parameters are read by the GPU when the commands run, not here. Draw i reads from
// offset + i * stride, so with an offset of 64 and a stride of 16 the third draw starts at byte
// 96.
void VulkanRenderPassCommandRecorder::drawIndirect(const DrawIndirectCommand& c) {
    const VkCommandBuffer commandBuffer = recording("drawIndirect");
    if (!commandBuffer)
        return;
    if (const VulkanBuffer* buffer = resourceManager->getBuffer(c.buffer))
        vkCmdDrawIndirect(commandBuffer, buffer->buffer, c.offset, c.drawCount, c.stride);
}

void VulkanRenderPassCommandRecorder::drawIndexedIndirect(
    const std::vector<DrawIndexedIndirectCommand>& commands) {
    for (const auto& command : commands)
        drawIndexedIndirect(command);
}

// Works like drawIndirect, but a record has five 32-bit values, so the stride has to be at least
// 20 bytes when there is more than one draw.
void VulkanRenderPassCommandRecorder::drawIndexedIndirect(const DrawIndexedIndirectCommand& c) {
    const VkCommandBuffer commandBuffer = recording("drawIndexedIndirect");
    if (!commandBuffer)
        return;
    if (const VulkanBuffer* buffer = resourceManager->getBuffer(c.buffer))
        vkCmdDrawIndexedIndirect(commandBuffer, buffer->buffer, c.offset, c.drawCount, c.stride);
}

// Has no layout parameter: the layout comes from the pipeline set last, and without one nothing is
// recorded.
void VulkanRenderPassCommandRecorder::pushConstant(const PushConstantRange& range, const void* data) {
    const VkCommandBuffer commandBuffer = recording("pushConstant");
    if (!commandBuffer)
        return;
    const VulkanGraphicsPipeline* p = resourceManager->getGraphicsPipeline(pipeline);
    const VulkanPipelineLayout* layout = p ? resourceManager->getPipelineLayout(p->pipelineLayout) : nullptr;
    if (!layout)
        return;
    // Copies range.size bytes from data while recording, so the caller may free or reuse the
    // memory afterwards. Vulkan requires the offset and size to be multiples of 4.
    vkCmdPushConstants(commandBuffer, layout->pipelineLayout, range.shaderStages.toInt(), range.offset,
                       range.size, data);
}

// Ends the Vulkan render pass, releases the recorder for the next pass and marks this one as
// ended. If the recorder is gone, no command is recorded, but the pass still counts as ended.
void VulkanRenderPassCommandRecorder::end() {
    if (ended) {
        Logger::logger()->error("A render pass was ended twice");
        return;
    }
    if (const VkCommandBuffer commandBuffer = recording("end"))
        vkCmdEndRenderPass(commandBuffer);
    // Has to follow the end command, because it clears the parent handle that recording() needs to
    // find the command buffer.
    closePass(resourceManager, parent);
    ended = true;
}

VkCommandBuffer VulkanRenderPassCommandRecorder::recording(const char* operation) const {
    return passCommandBuffer(resourceManager, parent, ended, "render", operation);
}

// Vulkan has no compute pass object, so there is no command to record here. Ending one is pure
// bookkeeping, which is why the command buffer is not looked up.
void VulkanComputePassCommandRecorder::end() {
    if (ended) {
        Logger::logger()->error("A compute pass was ended twice");
        return;
    }
    closePass(resourceManager, parent);
    ended = true;
}

VkCommandBuffer VulkanComputePassCommandRecorder::recording(const char* operation) const {
    return passCommandBuffer(resourceManager, parent, ended, "compute", operation);
}

// Compute has a bind point of its own, so this leaves a bound graphics pipeline in place. As in a
// render pass, the handle is remembered after a successful bind.
void VulkanComputePassCommandRecorder::setPipeline(const Handle<ComputePipeline_t>& pipelineHandle) {
    const VkCommandBuffer commandBuffer = recording("setPipeline");
    if (!commandBuffer)
        return;
    const VulkanComputePipeline* computePipeline = resourceManager->getComputePipeline(pipelineHandle);
    if (!computePipeline)
        return;
    vkCmdBindPipeline(commandBuffer, VK_PIPELINE_BIND_POINT_COMPUTE, computePipeline->pipeline);
    pipeline = pipelineHandle;
}

// Finds the layout as the render pass version does, but falls back on the compute pipeline and
// binds to the compute bind point.
void VulkanComputePassCommandRecorder::setBindGroup(uint32_t group,
                                                    const Handle<BindGroup_t>& bindGroupHandle,
                                                    const Handle<PipelineLayout_t>& pipelineLayout,
                                                    const std::vector<uint32_t>& dynamicBufferOffsets) {
    const VkCommandBuffer commandBuffer = recording("setBindGroup");
    if (!commandBuffer)
        return;
    Handle<PipelineLayout_t> pipelineLayoutOfPipeline;
    if (const VulkanComputePipeline* p = resourceManager->getComputePipeline(pipeline))
        pipelineLayoutOfPipeline = p->pipelineLayout;
    bindGroup(resourceManager, commandBuffer, VK_PIPELINE_BIND_POINT_COMPUTE, group, bindGroupHandle,
              resolveLayout(resourceManager, pipelineLayout, pipelineLayoutOfPipeline), dynamicBufferOffsets);
}

// Records the dispatches in list order. No barrier is placed between them, so the GPU may overlap
// them, and one that reads another's output needs a barrier.
void VulkanComputePassCommandRecorder::dispatchCompute(const std::vector<ComputeCommand>& commands) {
    for (const auto& command : commands)
        dispatchCompute(command);
}

// The numbers count workgroups, not shader invocations: 4 groups in X with a local size of 64 run
// 256 invocations along X.
void VulkanComputePassCommandRecorder::dispatchCompute(const ComputeCommand& c) {
    const VkCommandBuffer commandBuffer = recording("dispatchCompute");
    if (!commandBuffer)
        return;
    vkCmdDispatch(commandBuffer, c.workGroupX, c.workGroupY, c.workGroupZ);
}

void VulkanComputePassCommandRecorder::dispatchComputeIndirect(
    const std::vector<ComputeCommandIndirect>& commands) {
    for (const auto& command : commands)
        dispatchComputeIndirect(command);
}

// The GPU reads three 32-bit group counts, 12 bytes in all, at c.offset when the command runs, so
// they have to be written and visible by then. Vulkan requires the offset to be a multiple of 4.
void VulkanComputePassCommandRecorder::dispatchComputeIndirect(const ComputeCommandIndirect& c) {
    const VkCommandBuffer commandBuffer = recording("dispatchComputeIndirect");
    if (!commandBuffer)
        return;
    if (const VulkanBuffer* buffer = resourceManager->getBuffer(c.buffer))
        vkCmdDispatchIndirect(commandBuffer, buffer->buffer, c.offset);
}

void VulkanComputePassCommandRecorder::pushConstant(const PushConstantRange& range, const void* data) {
    const VkCommandBuffer commandBuffer = recording("pushConstant");
    if (!commandBuffer)
        return;
    // Starts from the remembered compute pipeline; if it or its layout cannot be found, nothing is
    // recorded.
    const VulkanComputePipeline* p = resourceManager->getComputePipeline(pipeline);
    const VulkanPipelineLayout* layout = p ? resourceManager->getPipelineLayout(p->pipelineLayout) : nullptr;
    if (!layout)
        return;
    vkCmdPushConstants(commandBuffer, layout->pipelineLayout, range.shaderStages.toInt(), range.offset,
                       range.size, data);
}

} // namespace TarnGpu

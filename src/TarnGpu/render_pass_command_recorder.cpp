/*
 * Forwards render pass and compute pass commands to their backend recorders. Each method goes
 * through TARNGPU_FORWARD, which asks the class's own api() for the recorder and makes the same
 * call on it if there is one. Nothing is queued or cached here, so commands reach the backend in
 * the order they are made. With no recorder the command is dropped, and since the methods return
 * void the caller gets no sign of it.
 */
#include "TarnGpu/render_pass_command_recorder.h"

namespace TarnGpu {

// Gives the deduced pointer from backend() a named return type. The operation string is what the
// error message shows if the handle no longer resolves.
ApiRenderPassCommandRecorder* RenderPassCommandRecorder::api(const char* operation) const {
    return backend(operation);
}

// Works in both classes because api is looked up in the class of the calling method. __func__ is
// the bare method name, so the log says "draw" and not which class it came from. Commas inside the
// call's own parentheses do not split the macro argument. The expansion is an if without braces
// that takes its semicolon from the place of use, so do not put an else after it.
#define TARNGPU_FORWARD(call)                                                                                \
    if (auto* recorder = api(__func__))                                                                      \
    recorder->call

void RenderPassCommandRecorder::setPipeline(const Handle<GraphicsPipeline_t>& pipeline) {
    TARNGPU_FORWARD(setPipeline(pipeline));
}
void RenderPassCommandRecorder::setVertexBuffer(uint32_t index, const Handle<Buffer_t>& buffer,
                                                uint64_t offset) {
    TARNGPU_FORWARD(setVertexBuffer(index, buffer, offset));
}
void RenderPassCommandRecorder::setIndexBuffer(const Handle<Buffer_t>& buffer, uint64_t offset,
                                               IndexType indexType) {
    TARNGPU_FORWARD(setIndexBuffer(buffer, offset, indexType));
}
void RenderPassCommandRecorder::setBindGroup(uint32_t group, const Handle<BindGroup_t>& bindGroup,
                                             const Handle<PipelineLayout_t>& pipelineLayout,
                                             const std::vector<uint32_t>& dynamicBufferOffsets) {
    TARNGPU_FORWARD(setBindGroup(group, bindGroup, pipelineLayout, dynamicBufferOffsets));
}
void RenderPassCommandRecorder::setViewport(const Viewport& viewport) {
    TARNGPU_FORWARD(setViewport(viewport));
}
void RenderPassCommandRecorder::setScissor(const Rect2D& scissor) {
    TARNGPU_FORWARD(setScissor(scissor));
}
void RenderPassCommandRecorder::setStencilReference(StencilFaceFlags faceMask, uint32_t reference) {
    TARNGPU_FORWARD(setStencilReference(faceMask, reference));
}
// The list is passed on whole, in a single backend call, so the recorder is resolved once and not
// once per command.
void RenderPassCommandRecorder::draw(const std::vector<DrawCommand>& commands) {
    TARNGPU_FORWARD(draw(commands));
}
void RenderPassCommandRecorder::draw(const DrawCommand& command) {
    TARNGPU_FORWARD(draw(command));
}
void RenderPassCommandRecorder::drawIndexed(const std::vector<DrawIndexedCommand>& commands) {
    TARNGPU_FORWARD(drawIndexed(commands));
}
void RenderPassCommandRecorder::drawIndexed(const DrawIndexedCommand& command) {
    TARNGPU_FORWARD(drawIndexed(command));
}
void RenderPassCommandRecorder::drawIndirect(const std::vector<DrawIndirectCommand>& commands) {
    TARNGPU_FORWARD(drawIndirect(commands));
}
void RenderPassCommandRecorder::drawIndirect(const DrawIndirectCommand& command) {
    TARNGPU_FORWARD(drawIndirect(command));
}
void RenderPassCommandRecorder::drawIndexedIndirect(const std::vector<DrawIndexedIndirectCommand>& commands) {
    TARNGPU_FORWARD(drawIndexedIndirect(commands));
}
void RenderPassCommandRecorder::drawIndexedIndirect(const DrawIndexedIndirectCommand& command) {
    TARNGPU_FORWARD(drawIndexedIndirect(command));
}
// The pointer is passed on without a copy being made here, so the data must stay readable at least
// until the call returns.
void RenderPassCommandRecorder::pushConstant(const PushConstantRange& range, const void* data) {
    TARNGPU_FORWARD(pushConstant(range, data));
}
// Leaves this wrapper's own handle as it is; calling end() is separate from destroying the
// wrapper.
void RenderPassCommandRecorder::end() {
    TARNGPU_FORWARD(end());
}

// The compute counterpart of the api() above; having the same name and parameter is what lets the
// macro serve both classes.
ApiComputePassCommandRecorder* ComputePassCommandRecorder::api(const char* operation) const {
    return backend(operation);
}

void ComputePassCommandRecorder::setPipeline(const Handle<ComputePipeline_t>& pipeline) {
    TARNGPU_FORWARD(setPipeline(pipeline));
}
void ComputePassCommandRecorder::setBindGroup(uint32_t group, const Handle<BindGroup_t>& bindGroup,
                                              const Handle<PipelineLayout_t>& pipelineLayout,
                                              const std::vector<uint32_t>& dynamicBufferOffsets) {
    TARNGPU_FORWARD(setBindGroup(group, bindGroup, pipelineLayout, dynamicBufferOffsets));
}
// As with the draw calls, the list and single-command forms each go to the backend overload of the
// same shape.
void ComputePassCommandRecorder::dispatchCompute(const std::vector<ComputeCommand>& commands) {
    TARNGPU_FORWARD(dispatchCompute(commands));
}
void ComputePassCommandRecorder::dispatchCompute(const ComputeCommand& command) {
    TARNGPU_FORWARD(dispatchCompute(command));
}
void ComputePassCommandRecorder::dispatchComputeIndirect(
    const std::vector<ComputeCommandIndirect>& commands) {
    TARNGPU_FORWARD(dispatchComputeIndirect(commands));
}
void ComputePassCommandRecorder::dispatchComputeIndirect(const ComputeCommandIndirect& command) {
    TARNGPU_FORWARD(dispatchComputeIndirect(command));
}
void ComputePassCommandRecorder::pushConstant(const PushConstantRange& range, const void* data) {
    TARNGPU_FORWARD(pushConstant(range, data));
}
void ComputePassCommandRecorder::end() {
    TARNGPU_FORWARD(end());
}

#undef TARNGPU_FORWARD

} // namespace TarnGpu

/*
 * Declares the interfaces for recording commands inside a render pass and a compute pass. Both
 * classes inherit their constructors from GpuObject and add no fields, so a recorder is only what
 * GpuObject holds. Pipeline, bind groups and push constants are state: set them before the draws
 * or dispatches that rely on them, and call end() last. Draws and dispatches take either one
 * command or a vector of them.
 */
#pragma once

#include "TarnGpu/gpu_object.h"

#include <vector>

namespace TarnGpu {

class RenderPassCommandRecorder : public GpuObject<RenderPassCommandRecorder_t> {
public:
    using GpuObject::GpuObject;

    void setPipeline(const Handle<GraphicsPipeline_t>& pipeline);
    void setVertexBuffer(uint32_t index, const Handle<Buffer_t>& buffer, uint64_t offset = 0);
    // A buffer of 16-bit indices needs its type passed explicitly: under the default, the
    // little-endian pair 1, 2 would be read as the single index 0x00020001.
    void setIndexBuffer(const Handle<Buffer_t>& buffer, uint64_t offset = 0,
                        IndexType indexType = IndexType::Uint32);
    // Dynamic offsets come after the layout, so a caller that has offsets but no layout to name
    // passes {} for pipelineLayout.
    void setBindGroup(uint32_t group, const Handle<BindGroup_t>& bindGroup,
                      const Handle<PipelineLayout_t>& pipelineLayout = {},
                      const std::vector<uint32_t>& dynamicBufferOffsets = {});
    void setViewport(const Viewport& viewport);
    void setScissor(const Rect2D& scissor);
    void setStencilReference(StencilFaceFlags faceMask, uint32_t reference);
    void draw(const std::vector<DrawCommand>& commands);
    void draw(const DrawCommand& command);
    void drawIndexed(const std::vector<DrawIndexedCommand>& commands);
    void drawIndexed(const DrawIndexedCommand& command);
    void drawIndirect(const std::vector<DrawIndirectCommand>& commands);
    void drawIndirect(const DrawIndirectCommand& command);
    void drawIndexedIndirect(const std::vector<DrawIndexedIndirectCommand>& commands);
    void drawIndexedIndirect(const DrawIndexedIndirectCommand& command);
    // The pointer is untyped and has no length beside it, so the range is all that describes the
    // data.
    void pushConstant(const PushConstantRange& range, const void* data);
    void end();

private:
    ApiRenderPassCommandRecorder* api(const char* operation) const;
};

class ComputePassCommandRecorder : public GpuObject<ComputePassCommandRecorder_t> {
public:
    using GpuObject::GpuObject;

    void setPipeline(const Handle<ComputePipeline_t>& pipeline);
    void setBindGroup(uint32_t group, const Handle<BindGroup_t>& bindGroup,
                      const Handle<PipelineLayout_t>& pipelineLayout = {},
                      const std::vector<uint32_t>& dynamicBufferOffsets = {});
    void dispatchCompute(const std::vector<ComputeCommand>& commands);
    void dispatchCompute(const ComputeCommand& command);
    void dispatchComputeIndirect(const std::vector<ComputeCommandIndirect>& commands);
    void dispatchComputeIndirect(const ComputeCommandIndirect& command);
    void pushConstant(const PushConstantRange& range, const void* data);
    void end();

private:
    ApiComputePassCommandRecorder* api(const char* operation) const;
};

} // namespace TarnGpu

#pragma once

#include "TarnGpu/api/api_objects.h"

#include <vulkan/vulkan.h>

namespace TarnGpu {

// A forward declaration is enough because only a pointer is held here.
class VulkanResourceManager;

class VulkanRenderPassCommandRecorder : public ApiRenderPassCommandRecorder {
public:
    VulkanRenderPassCommandRecorder() = default;

    void setPipeline(const Handle<GraphicsPipeline_t>& pipeline) override;
    void setVertexBuffer(uint32_t index, const Handle<Buffer_t>& buffer, uint64_t offset) override;
    void setIndexBuffer(const Handle<Buffer_t>& buffer, uint64_t offset, IndexType indexType) override;
    void setBindGroup(uint32_t group, const Handle<BindGroup_t>& bindGroup,
                      const Handle<PipelineLayout_t>& pipelineLayout,
                      const std::vector<uint32_t>& dynamicBufferOffsets) override;
    void setViewport(const Viewport& viewport) override;
    void setScissor(const Rect2D& scissor) override;
    void setStencilReference(StencilFaceFlags faceMask, uint32_t reference) override;
    void draw(const std::vector<DrawCommand>& commands) override;
    void draw(const DrawCommand& command) override;
    void drawIndexed(const std::vector<DrawIndexedCommand>& commands) override;
    void drawIndexed(const DrawIndexedCommand& command) override;
    void drawIndirect(const std::vector<DrawIndirectCommand>& commands) override;
    void drawIndirect(const DrawIndirectCommand& command) override;
    void drawIndexedIndirect(const std::vector<DrawIndexedIndirectCommand>& commands) override;
    void drawIndexedIndirect(const DrawIndexedIndirectCommand& command) override;
    void pushConstant(const PushConstantRange& range, const void* data) override;
    void end() override;

    VulkanResourceManager* resourceManager = nullptr;
    // The recorder the pass records into. Its command buffer is looked up for
    // every command, so a recorder that was dropped stops the pass instead of
    // leaving it writing into a freed command buffer. end() clears it.
    Handle<CommandRecorder_t> parent;
    Handle<Device_t> device;
    Handle<RenderPass_t> renderPass;
    Handle<Framebuffer_t> framebuffer;
    Handle<GraphicsPipeline_t> pipeline;
    bool ended = false;

private:
    // The command buffer to record `operation` into, or null (logged) when the
    // pass has ended or its recorder is gone.
    VkCommandBuffer recording(const char* operation) const;
};

class VulkanComputePassCommandRecorder : public ApiComputePassCommandRecorder {
public:
    VulkanComputePassCommandRecorder() = default;

    void setPipeline(const Handle<ComputePipeline_t>& pipeline) override;
    void setBindGroup(uint32_t group, const Handle<BindGroup_t>& bindGroup,
                      const Handle<PipelineLayout_t>& pipelineLayout,
                      const std::vector<uint32_t>& dynamicBufferOffsets) override;
    void dispatchCompute(const std::vector<ComputeCommand>& commands) override;
    void dispatchCompute(const ComputeCommand& command) override;
    void dispatchComputeIndirect(const std::vector<ComputeCommandIndirect>& commands) override;
    void dispatchComputeIndirect(const ComputeCommandIndirect& command) override;
    void pushConstant(const PushConstantRange& range, const void* data) override;
    void end() override;

    VulkanResourceManager* resourceManager = nullptr;
    Handle<CommandRecorder_t> parent; // looked up for every command, as for render passes
    Handle<Device_t> device;
    Handle<ComputePipeline_t> pipeline;
    bool ended = false;

private:
    VkCommandBuffer recording(const char* operation) const;
};

} // namespace TarnGpu

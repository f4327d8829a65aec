/*
 * Declares the abstract classes through which the front end reaches a backend, with a few structs
 * for their results. Every operation is pure virtual, so a backend class cannot be instantiated
 * until it overrides them all. Adapter shows the path of a call: it resolves its handle through
 * the resource manager, gets an ApiAdapter pointer and forwards to it. Operations name other GPU
 * objects by handle, not by interface pointer, so a backend has to resolve those handles itself.
 */
#pragma once

// Backend interfaces: what a front-end object can ask of the object its handle
// resolves to. Each lists its operations in the fixed slot order shared by
// every backend.

#include "TarnGpu/adapter_options.h"
#include "TarnGpu/bind_group_options.h"
#include "TarnGpu/command_recorder_options.h"
#include "TarnGpu/pipeline_layout_options.h"
#include "TarnGpu/queue_options.h"
#include "TarnGpu/render_pass_command_recorder_options.h"
#include "TarnGpu/surface_options.h"
#include "TarnGpu/texture_options.h"

#include <optional>
#include <vector>

namespace TarnGpu {

// One element of the result of queryAdapterGroups(). It holds handles, so using a member means
// resolving it first, as Adapter does.
struct AdapterGroup {
    std::vector<Handle<Adapter_t>> adapters;
};

// Adapter::surfaceCapabilities() returns a default-built one when it finds no backend object, so
// zero counts can simply mean that no adapter answered.
struct SurfaceCapabilities {
    uint32_t minImageCount = 0;
    uint32_t maxImageCount = 0;
    Extent2D currentExtent;
    Extent2D minImageExtent;
    Extent2D maxImageExtent;
    uint32_t maxImageArrayLayers = 0;
};

struct SurfaceFormat {
    // UNDEFINED marks an entry that has not been filled in.
    Format format = Format::UNDEFINED;
    ColorSpace colorSpace = ColorSpace::SRgbNonlinear;
};

class ApiInstance {
public:
    virtual ~ApiInstance() = default;
    virtual std::vector<Extension> extensions() const = 0;
    // The caller passes in the instance's own handle, since nothing in this interface tells the
    // backend object which handle it is stored under. The query is not const, so an implementation
    // may record the adapters it finds.
    virtual std::vector<Handle<Adapter_t>> queryAdapters(const Handle<Instance_t>& instanceHandle) = 0;
    virtual std::vector<AdapterGroup> queryAdapterGroups(const Handle<Instance_t>& instanceHandle) = 0;
    virtual Handle<Surface_t> createSurface(const SurfaceOptions& options) = 0;
};

class ApiAdapter {
public:
    virtual ~ApiAdapter() = default;
    // Adapter passes the references from this and the next three getters straight to its callers.
    // An implementation must therefore return members or other lasting storage, never a local.
    virtual const AdapterProperties& properties() const = 0;
    virtual const AdapterFeatures& features() const = 0;
    virtual const std::vector<AdapterQueueType>& queueTypes() const = 0;
    virtual const std::vector<Extension>& extensions() const = 0;
    // The answers from here to surfaceFormats() depend on the surface passed in. They come back by
    // value, so a backend need not keep a copy for each surface.
    virtual bool supportsPresentation(const Handle<Surface_t>& surface, uint32_t queueTypeIndex) = 0;
    virtual std::vector<PresentMode> presentModes(const Handle<Surface_t>& surface) = 0;
    virtual SurfaceCapabilities surfaceCapabilities(const Handle<Surface_t>& surface) = 0;
    virtual std::vector<SurfaceFormat> surfaceFormats(const Handle<Surface_t>& surface) = 0;
    virtual bool supportsDepthStencilAttachment(Format format) const = 0;
};

class ApiDevice {
public:
    virtual ~ApiDevice() = default;
    // Takes all the requests in one call, together with the device's own handle, which this
    // interface does not otherwise supply.
    virtual std::vector<QueueDescription> createQueues(const Handle<Device_t>& deviceHandle,
                                                       const std::vector<QueueRequest>& queueRequests) = 0;
    // Reports a result because the wait itself can fail; a return alone does not prove that the
    // device is idle.
    virtual GpuResult waitUntilIdle() = 0;
};

class ApiQueue {
public:
    virtual ~ApiQueue() = default;
    virtual GpuResult waitUntilIdle() = 0;
    virtual GpuResult submit(const SubmitOptions& options) = 0;
    virtual PresentResult present(const PresentOptions& options) = 0;
    // present() returns a single result for the whole call, and this breaks the last one down by
    // swapchain. The vector is a copy, so a later present() does not change it.
    virtual std::vector<PresentResult> lastPerSwapchainPresentResults() const = 0;
};

class ApiBuffer {
public:
    virtual ~ApiBuffer() = default;
    // The pointer carries neither type nor size, so the caller has to keep within the buffer.
    virtual void* map() = 0;
    virtual void unmap() = 0;
    // Neither this nor flush() takes a range: they apply to the buffer as a whole.
    virtual void invalidate() = 0;
    virtual void flush() = 0;
    virtual int externalMemoryHandle() const = 0;
};

class ApiTexture {
public:
    virtual ~ApiTexture() = default;
    virtual void* map() = 0;
    virtual void unmap() = 0;
    // Rows of a mapped texture can be padded, so find a texel through this layout and not from the
    // width times the texel size. It covers one aspect, mip level and array layer per call.
    virtual SubresourceLayout getSubresourceLayout(TextureAspectFlagBits aspect, uint32_t mipLevel,
                                                   uint32_t arrayLayer) const = 0;
    virtual int externalMemoryHandle() const = 0;
};

class ApiBindGroup {
public:
    virtual ~ApiBindGroup() = default;
    // Changes one entry per call; several changes take several calls.
    virtual void update(const BindGroupEntry& entry) = 0;
};

class ApiCommandRecorder {
public:
    virtual ~ApiCommandRecorder() = default;
    virtual GpuResult begin() = 0;
    // The recording operations from here on return nothing, so a caller cannot learn from them
    // that a command failed.
    virtual void blitTexture(const TextureBlitOptions& options) = 0;
    virtual void clearBuffer(const BufferClear& clear) = 0;
    virtual void clearColorTexture(const ClearColorTexture& clear) = 0;
    virtual void clearDepthStencilTexture(const ClearDepthStencilTexture& clear) = 0;
    virtual void copyBuffer(const BufferCopy& copy) = 0;
    virtual void copyBufferToTexture(const BufferToTextureCopy& copy) = 0;
    virtual void copyTextureToBuffer(const TextureToBufferCopy& copy) = 0;
    virtual void copyTextureToTexture(const TextureToTextureCopy& copy) = 0;
    virtual void updateBuffer(const BufferUpdate& update) = 0;
    virtual void memoryBarrier(const MemoryBarrierOptions& options) = 0;
    virtual void bufferMemoryBarrier(const BufferMemoryBarrierOptions& options) = 0;
    virtual void textureMemoryBarrier(const TextureMemoryBarrierOptions& options) = 0;
    // Takes the kind of handle that finish() returns, so the secondary commands come from a
    // recorder of their own.
    virtual void executeSecondaryCommandBuffer(const Handle<CommandBuffer_t>& secondary) = 0;
    virtual void resolveTexture(const TextureResolveOptions& options) = 0;
    virtual Handle<CommandBuffer_t> finish() = 0;
};

class ApiRenderPassCommandRecorder {
public:
    virtual ~ApiRenderPassCommandRecorder() = default;
    virtual void setPipeline(const Handle<GraphicsPipeline_t>& pipeline) = 0;
    virtual void setVertexBuffer(uint32_t index, const Handle<Buffer_t>& buffer, uint64_t offset) = 0;
    virtual void setIndexBuffer(const Handle<Buffer_t>& buffer, uint64_t offset, IndexType indexType) = 0;
    // The layout comes with the group, so a backend need not derive it from the pipeline set
    // before. The offsets may be an empty list when the group has no dynamic buffers.
    virtual void setBindGroup(uint32_t group, const Handle<BindGroup_t>& bindGroup,
                              const Handle<PipelineLayout_t>& pipelineLayout,
                              const std::vector<uint32_t>& dynamicBufferOffsets) = 0;
    virtual void setViewport(const Viewport& viewport) = 0;
    virtual void setScissor(const Rect2D& scissor) = 0;
    virtual void setStencilReference(StencilFaceFlags faceMask, uint32_t reference) = 0;
    // The list form lets a backend record many draws for one virtual call. A backend must override
    // both forms, as it must for the other draw and dispatch pairs; overriding one alone also
    // hides the other in the derived class.
    virtual void draw(const std::vector<DrawCommand>& commands) = 0;
    virtual void draw(const DrawCommand& command) = 0;
    virtual void drawIndexed(const std::vector<DrawIndexedCommand>& commands) = 0;
    virtual void drawIndexed(const DrawIndexedCommand& command) = 0;
    virtual void drawIndirect(const std::vector<DrawIndirectCommand>& commands) = 0;
    virtual void drawIndirect(const DrawIndirectCommand& command) = 0;
    virtual void drawIndexedIndirect(const std::vector<DrawIndexedIndirectCommand>& commands) = 0;
    virtual void drawIndexedIndirect(const DrawIndexedIndirectCommand& command) = 0;
    // `data` is untyped, so its extent can only come from `range`; it must point to at least that
    // many bytes.
    virtual void pushConstant(const PushConstantRange& range, const void* data) = 0;
    // Yields no command buffer, unlike ApiCommandRecorder::finish().
    virtual void end() = 0;
};

class ApiComputePassCommandRecorder {
public:
    virtual ~ApiComputePassCommandRecorder() = default;
    virtual void setPipeline(const Handle<ComputePipeline_t>& pipeline) = 0;
    virtual void setBindGroup(uint32_t group, const Handle<BindGroup_t>& bindGroup,
                              const Handle<PipelineLayout_t>& pipelineLayout,
                              const std::vector<uint32_t>& dynamicBufferOffsets) = 0;
    virtual void dispatchCompute(const std::vector<ComputeCommand>& commands) = 0;
    virtual void dispatchCompute(const ComputeCommand& command) = 0;
    virtual void dispatchComputeIndirect(const std::vector<ComputeCommandIndirect>& commands) = 0;
    virtual void dispatchComputeIndirect(const ComputeCommandIndirect& command) = 0;
    virtual void pushConstant(const PushConstantRange& range, const void* data) = 0;
    virtual void end() = 0;
};

class ApiCommandBuffer {
public:
    virtual ~ApiCommandBuffer() = default;
    virtual GpuResult begin() = 0;
    // Reports success or failure, whereas ApiCommandRecorder::finish() returns the command
    // buffer's handle.
    virtual GpuResult finish() = 0;
};

class ApiFence {
public:
    virtual ~ApiFence() = default;
    // There is no timeout to pass, so a caller that must not block should ask status() instead.
    virtual GpuResult wait() = 0;
    virtual GpuResult reset() = 0;
    virtual FenceStatus status() = 0;
    virtual int externalFenceHandle() const = 0;
};

// Unlike ApiFence it offers the CPU no wait, reset or status; it is handed on by handle, for
// example to getNextImageIndex().
class ApiGpuSemaphore {
public:
    virtual ~ApiGpuSemaphore() = default;
    virtual int externalSemaphoreHandle() const = 0;
};

class ApiSwapchain {
public:
    virtual ~ApiSwapchain() = default;
    virtual std::vector<Handle<Texture_t>> getTextures() = 0;
    // The return value is taken by the outcome, so the index comes back through the reference;
    // check the outcome before using it.
    virtual PresentResult getNextImageIndex(uint32_t& imageIndex,
                                            const Handle<GpuSemaphore_t>& semaphore) = 0;
};

class ApiTimestampQueryRecorder {
public:
    virtual ~ApiTimestampQueryRecorder() = default;
    virtual void writeTimestamp(PipelineStageFlags stage) = 0;
    // One entry per written query: its value, or none while the GPU has not
    // written it yet.
    virtual std::vector<std::optional<uint64_t>> queryResults() = 0;
    virtual void reset() = 0;
    virtual float timestampPeriod() const = 0;
};

// Kinds whose front end only owns them: no operations beyond create and delete.
class ApiSurface {
public:
    // Needed even without operations: deleting a backend object through this type would be
    // undefined behaviour if the destructor were not virtual.
    virtual ~ApiSurface() = default;
};
// Separate empty classes keep the kinds apart: a pointer to one does not convert to a pointer to
// another.
class ApiTextureView {
public:
    virtual ~ApiTextureView() = default;
};
class ApiSampler {
public:
    virtual ~ApiSampler() = default;
};
class ApiShaderModule {
public:
    virtual ~ApiShaderModule() = default;
};
class ApiPipelineLayout {
public:
    virtual ~ApiPipelineLayout() = default;
};
class ApiGraphicsPipeline {
public:
    virtual ~ApiGraphicsPipeline() = default;
};
class ApiComputePipeline {
public:
    virtual ~ApiComputePipeline() = default;
};
class ApiBindGroupLayout {
public:
    virtual ~ApiBindGroupLayout() = default;
};

} // namespace TarnGpu

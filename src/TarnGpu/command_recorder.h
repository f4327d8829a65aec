/*
 * Declares the recorder that transfers, clears, barriers and passes go through on their way into
 * one command buffer. Commands return nothing, so a caller gets no sign from them that one was
 * dropped. Passes and timestamp queries are recorded through separate objects obtained here, and
 * finishing yields the command buffer.
 */
#pragma once

#include "TarnGpu/command_buffer.h"
#include "TarnGpu/gpu_object.h"
#include "TarnGpu/render_pass_command_recorder.h"
#include "TarnGpu/timestamp_query_recorder.h"

namespace TarnGpu {

// Records one command buffer; it is already recording when created.
class CommandRecorder : public GpuObject<CommandRecorder_t> {
public:
    using GpuObject::GpuObject;

    // Gives an empty recorder when this one has no backend object; the same holds for the two
    // methods below.
    RenderPassCommandRecorder beginRenderPass(const RenderPassCommandRecorderOptions& options);
    ComputePassCommandRecorder beginComputePass();
    TimestampQueryRecorder beginTimestampRecording(uint32_t queryCount);

    void blitTexture(const TextureBlitOptions& options);
    void clearBuffer(const BufferClear& clear);
    void clearColorTexture(const ClearColorTexture& clear);
    void clearDepthStencilTexture(const ClearDepthStencilTexture& clear);
    void copyBuffer(const BufferCopy& copy);
    void copyBufferToTexture(const BufferToTextureCopy& copy);
    void copyTextureToBuffer(const TextureToBufferCopy& copy);
    void copyTextureToTexture(const TextureToTextureCopy& copy);
    void updateBuffer(const BufferUpdate& update);
    void memoryBarrier(const MemoryBarrierOptions& options);
    void bufferMemoryBarrier(const BufferMemoryBarrierOptions& options);
    void textureMemoryBarrier(const TextureMemoryBarrierOptions& options);
    void executeSecondaryCommandBuffer(const Handle<CommandBuffer_t>& secondary);
    void resolveTexture(const TextureResolveOptions& options);
    // Ends recording; the command buffer is then ready for submission.
    CommandBuffer finish();

private:
    // Looks the backend recorder up afresh rather than caching a pointer; callers must handle
    // null.
    ApiCommandRecorder* api(const char* operation) const;
};

} // namespace TarnGpu

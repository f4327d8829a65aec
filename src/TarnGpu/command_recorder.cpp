/*
 * Turns recording calls into calls on the backend's recorder, which is looked up again for every
 * call. Plain commands are forwarded and silently dropped when the lookup gives null. The begin
 * methods instead ask the resource manager for a pass or query recorder tied to this recorder's
 * handle, and finishing wraps the backend's result as a command buffer. Those methods return an
 * empty object when there is no backend recorder.
 */
#include "TarnGpu/command_recorder.h"

#include <bit>
#include <cstring>

namespace TarnGpu {

// Stores the bit patterns of the floats, not converted numbers: 1.0f becomes 0x3f800000 in the
// array, not 1. A clear value is raw 32-bit data which the texture's format interprets, so this
// form suits floating-point and normalized formats; integer formats need their integers written
// directly.
ColorClearValue ColorClearValue::fromFloats(float r, float g, float b, float a) {
    ColorClearValue value;
    value.uint32 = {std::bit_cast<uint32_t>(r), std::bit_cast<uint32_t>(g), std::bit_cast<uint32_t>(b),
                    std::bit_cast<uint32_t>(a)};
    return value;
}

// The operation name is handed to the lookup so that it knows which call was made on the object.
ApiCommandRecorder* CommandRecorder::api(const char* operation) const {
    return backend(operation);
}

// The lookup result serves only as a check here; the new pass recorder comes from the resource
// manager, which is not reached when the check fails.
RenderPassCommandRecorder CommandRecorder::beginRenderPass(const RenderPassCommandRecorderOptions& options) {
    if (!api("beginRenderPass"))
        return {};
    return RenderPassCommandRecorder(
        m_api, m_device, resourceManager()->createRenderPassCommandRecorder(m_device, m_handle, options));
}

ComputePassCommandRecorder CommandRecorder::beginComputePass() {
    if (!api("beginComputePass"))
        return {};
    return ComputePassCommandRecorder(
        m_api, m_device, resourceManager()->createComputePassCommandRecorder(m_device, m_handle));
}

TimestampQueryRecorder CommandRecorder::beginTimestampRecording(uint32_t queryCount) {
    if (!api("beginTimestampRecording"))
        return {};
    return TimestampQueryRecorder(
        m_api, m_device, resourceManager()->createTimestampQueryRecorder(m_device, m_handle, queryCount));
}

// Expands to an if without braces whose last statement is closed by the semicolon at the point of
// use. It has to stand alone in a method body, since a following else would attach to its hidden
// if. __func__ supplies the unqualified method name, such as "copyBuffer", so renaming a method
// also changes the name passed to the lookup.
#define TARNGPU_FORWARD(call)                                                                                \
    if (auto* recorder = api(__func__))                                                                      \
    recorder->call

void CommandRecorder::blitTexture(const TextureBlitOptions& options) {
    TARNGPU_FORWARD(blitTexture(options));
}
void CommandRecorder::clearBuffer(const BufferClear& clear) {
    TARNGPU_FORWARD(clearBuffer(clear));
}
void CommandRecorder::clearColorTexture(const ClearColorTexture& clear) {
    TARNGPU_FORWARD(clearColorTexture(clear));
}
void CommandRecorder::clearDepthStencilTexture(const ClearDepthStencilTexture& clear) {
    TARNGPU_FORWARD(clearDepthStencilTexture(clear));
}
void CommandRecorder::copyBuffer(const BufferCopy& copy) {
    TARNGPU_FORWARD(copyBuffer(copy));
}
void CommandRecorder::copyBufferToTexture(const BufferToTextureCopy& copy) {
    TARNGPU_FORWARD(copyBufferToTexture(copy));
}
void CommandRecorder::copyTextureToBuffer(const TextureToBufferCopy& copy) {
    TARNGPU_FORWARD(copyTextureToBuffer(copy));
}
void CommandRecorder::copyTextureToTexture(const TextureToTextureCopy& copy) {
    TARNGPU_FORWARD(copyTextureToTexture(copy));
}
void CommandRecorder::updateBuffer(const BufferUpdate& update) {
    TARNGPU_FORWARD(updateBuffer(update));
}
void CommandRecorder::memoryBarrier(const MemoryBarrierOptions& options) {
    TARNGPU_FORWARD(memoryBarrier(options));
}
void CommandRecorder::bufferMemoryBarrier(const BufferMemoryBarrierOptions& options) {
    TARNGPU_FORWARD(bufferMemoryBarrier(options));
}
void CommandRecorder::textureMemoryBarrier(const TextureMemoryBarrierOptions& options) {
    TARNGPU_FORWARD(textureMemoryBarrier(options));
}
void CommandRecorder::executeSecondaryCommandBuffer(const Handle<CommandBuffer_t>& secondary) {
    TARNGPU_FORWARD(executeSecondaryCommandBuffer(secondary));
}
void CommandRecorder::resolveTexture(const TextureResolveOptions& options) {
    TARNGPU_FORWARD(resolveTexture(options));
}

#undef TARNGPU_FORWARD

CommandBuffer CommandRecorder::finish() {
    ApiCommandRecorder* recorder = api("finish");
    if (!recorder)
        return {};
    return CommandBuffer(m_api, m_device, recorder->finish());
}

} // namespace TarnGpu

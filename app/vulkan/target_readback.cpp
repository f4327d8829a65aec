/*
 * Copies one layer of a render target's colour image into host memory and returns it as a picture.
 * The commands go into one command buffer: a barrier, the copy, then two barriers that restore the
 * image's layout and release the bytes to the host. The function blocks on a fence after
 * submitting, and only then maps the buffer and copies it row by row. Every failure it detects
 * leaves through one helper, which fills in the reason and yields a null image.
 */
#include "target_readback.h"

#include "Aurel/render/targets/render_target.h"
#include "TarnGpu/buffer.h"
#include "TarnGpu/command_recorder.h"
#include "TarnGpu/device.h"
#include "TarnGpu/fence.h"
#include "TarnGpu/queue.h"

#include <cstring>

namespace all {

QImage readRenderTarget(TarnGpu::Device& device, const Aurel::RenderTarget& target, uint32_t width,
                        uint32_t height, TarnGpu::TextureLayout layout, QString* error, uint32_t layer) {
    using namespace TarnGpu;
    // `error` may be null; the reason is then dropped and the null image alone tells of the
    // failure.
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return QImage();
    };
    // The byte count and the QImage format below both rely on four 8-bit channels in the order R,
    // G, B, A, so other formats are turned away here.
    if (target.colorFormat() != Format::R8G8B8A8_UNORM || !target.texture(0).isValid() || width == 0 ||
        height == 0 || device.queues().empty())
        return fail(QStringLiteral("the picture's image cannot be read"));

    // Widening the first factor makes the whole product 64-bit. A 1920 x 1080 picture needs
    // 8294400 bytes.
    const uint64_t size = uint64_t(width) * height * 4;
    Buffer buffer = device.createBuffer(
        {.size = size, .usage = BufferUsageFlagBits::TransferDstBit, .memoryUsage = MemoryUsage::GpuToCpu});
    if (!buffer.isValid())
        return fail(QStringLiteral("no memory to read the picture into"));

    const TextureSubresourceRange range{
        .aspectMask = TextureAspectFlagBits::ColorBit, .baseArrayLayer = layer, .layerCount = 1};
    CommandRecorder recorder = device.createCommandRecorder();
    // Earlier writes to the image must finish before the copy reads it. `layout` has to be the
    // layout the image is really in, since the transition starts from it.
    recorder.textureMemoryBarrier({.srcStages = PipelineStageFlagBit::AllCommandsBit,
                                   .srcMask = AccessFlagBit::MemoryWriteBit,
                                   .dstStages = PipelineStageFlagBit::TransferBit,
                                   .dstMask = AccessFlagBit::TransferReadBit,
                                   .oldLayout = layout,
                                   .newLayout = TextureLayout::TransferSrcOptimal,
                                   .texture = target.texture(0),
                                   .range = range});
    recorder.copyTextureToBuffer(
        {.srcTexture = target.texture(0),
         .dstBuffer = buffer.handle(),
         .regions = {{.textureSubResource = {.aspectMask = TextureAspectFlagBits::ColorBit,
                                             .baseArrayLayer = layer,
                                             .layerCount = 1},
                      .textureExtent = {width, height, 1}}}});
    // The next frame finds the image as the last one left it.
    recorder.textureMemoryBarrier({.srcStages = PipelineStageFlagBit::TransferBit,
                                   .srcMask = AccessFlagBit::TransferReadBit,
                                   .dstStages = PipelineStageFlagBit::AllCommandsBit,
                                   .dstMask = AccessFlagBit::MemoryReadBit | AccessFlagBit::MemoryWriteBit,
                                   .oldLayout = TextureLayout::TransferSrcOptimal,
                                   .newLayout = layout,
                                   .texture = target.texture(0),
                                   .range = range});
    // The copy's writes become visible to the host before the buffer is mapped.
    recorder.bufferMemoryBarrier({.srcStages = PipelineStageFlagBit::TransferBit,
                                  .srcMask = AccessFlagBit::TransferWriteBit,
                                  .dstStages = PipelineStageFlagBit::HostBit,
                                  .dstMask = AccessFlagBit::HostReadBit,
                                  .buffer = buffer.handle()});
    CommandBuffer commands = recorder.finish();
    Fence fence = device.createFence();
    TarnGpu::Queue queue = device.queues().front();
    queue.submit({.commandBuffers = {commands.handle()}, .signalFence = fence.handle()});
    // The buffer and the command buffer are locals the GPU is still using, so the function must
    // not go on, or return, before the copy is done.
    fence.wait();

    const auto* mapped = static_cast<const uchar*>(buffer.map());
    if (!mapped)
        return fail(QStringLiteral("the picture's memory cannot be mapped"));
    // Makes the GPU's writes visible through the mapping where the memory is not host-coherent, so
    // it has to come before the first read.
    buffer.invalidate();
    QImage picture(int(width), int(height), QImage::Format_RGBA8888);
    // Rows lie in the buffer without gaps: at a width of 100, row 2 starts at byte 800. scanLine
    // supplies the matching start in the picture.
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(picture.scanLine(int(y)), mapped + uint64_t(y) * width * 4, size_t(width) * 4);
    buffer.unmap();
    // The picture has no transparency: the composition writes opaque pixels.
    return picture.convertToFormat(QImage::Format_RGB32);
}

} // namespace all

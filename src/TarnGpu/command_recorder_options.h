/*
 * Plain parameter structs for creating a command recorder and for the copy, clear, update, blit,
 * resolve and barrier commands. They hold no logic: a caller fills in handles, offsets and regions
 * and hands the struct over. Texture layouts default to the transfer-optimal one for the side they
 * describe, so the texture must be in that layout when the command runs, or the field must be
 * changed.
 */
#pragma once

#include "TarnGpu/gpu_core.h"
#include "TarnGpu/handle.h"

#include <array>
#include <string>
#include <vector>

namespace TarnGpu {

struct CommandRecorderOptions {
    std::string label;
    Handle<Queue_t> queue; // null: the device's first queue
    CommandBufferLevel level = CommandBufferLevel::Primary;
};

struct BufferCopy {
    Handle<Buffer_t> src;
    uint64_t srcOffset = 0;
    Handle<Buffer_t> dst;
    uint64_t dstOffset = 0;
    // Unlike the clear size below, this has no whole-buffer default, so the caller has to set it.
    uint64_t byteSize = 0;
};

struct BufferClear {
    Handle<Buffer_t> dstBuffer;
    uint64_t dstOffset = 0;
    uint64_t byteSize = ~uint64_t(0); // to the end of the buffer
    uint32_t clearValue = 0;
};

struct BufferUpdate {
    Handle<Buffer_t> dstBuffer;
    uint64_t dstOffset = 0;
    // Borrowed pointer: the struct neither copies nor frees the bytes, so they must stay alive
    // until the command has consumed them, with at least byteSize readable.
    const void* data = nullptr;
    uint64_t byteSize = 0;
};

struct BufferTextureCopyRegion {
    uint64_t bufferOffset = 0;
    // Counted in texels, not bytes. In Vulkan, 0 here and in the height means the buffer rows are
    // tightly packed to the copy extent.
    uint32_t bufferRowLength = 0;
    uint32_t bufferTextureHeight = 0;
    TextureSubresourceLayers textureSubResource;
    Offset3D textureOffset;
    Extent3D textureExtent;
};

struct BufferToTextureCopy {
    Handle<Buffer_t> srcBuffer;
    Handle<Texture_t> dstTexture;
    TextureLayout dstTextureLayout = TextureLayout::TransferDstOptimal;
    std::vector<BufferTextureCopyRegion> regions;
};

struct TextureToBufferCopy {
    Handle<Texture_t> srcTexture;
    TextureLayout srcTextureLayout = TextureLayout::TransferSrcOptimal;
    Handle<Buffer_t> dstBuffer;
    std::vector<BufferTextureCopyRegion> regions;
};

struct TextureCopyRegion {
    TextureSubresourceLayers srcSubresource;
    Offset3D srcOffset;
    TextureSubresourceLayers dstSubresource;
    Offset3D dstOffset;
    Extent3D extent;
};

struct TextureToTextureCopy {
    Handle<Texture_t> srcTexture;
    TextureLayout srcLayout = TextureLayout::TransferSrcOptimal;
    Handle<Texture_t> dstTexture;
    TextureLayout dstLayout = TextureLayout::TransferDstOptimal;
    std::vector<TextureCopyRegion> regions;
};

struct TextureBlitRegion {
    TextureSubresourceLayers srcSubresource;
    // Two opposite corners rather than an offset and a size. Source corners (0,0,0) and
    // (256,256,1) with destination corners (0,0,0) and (128,128,1) halve the image. Offset3D
    // defaults z to 0, so the second corner of a 2D blit needs z = 1.
    std::array<Offset3D, 2> srcOffsets;
    TextureSubresourceLayers dstSubresource;
    std::array<Offset3D, 2> dstOffsets;
};

struct TextureBlitOptions {
    Handle<Texture_t> srcTexture;
    TextureLayout srcLayout = TextureLayout::TransferSrcOptimal;
    Handle<Texture_t> dstTexture;
    TextureLayout dstLayout = TextureLayout::TransferDstOptimal;
    std::vector<TextureBlitRegion> regions;
    FilterMode scalingFilter = FilterMode::Linear;
};

struct TextureResolveOptions {
    Handle<Texture_t> srcTexture;
    TextureLayout srcLayout = TextureLayout::TransferSrcOptimal;
    Handle<Texture_t> dstTexture;
    TextureLayout dstLayout = TextureLayout::TransferDstOptimal;
    // Shares the copy region type because a resolve does not scale: one extent serves both sides.
    std::vector<TextureCopyRegion> regions;
};

struct ClearColorValue {
    std::array<float, 4> float32 = {0.0f, 0.0f, 0.0f, 0.0f};
};

struct ClearColorTexture {
    Handle<Texture_t> texture;
    TextureLayout layout = TextureLayout::TransferDstOptimal;
    ClearColorValue clearValue;
    std::vector<TextureSubresourceRange> ranges;
};

struct ClearDepthStencilTexture {
    Handle<Texture_t> texture;
    TextureLayout layout = TextureLayout::TransferDstOptimal;
    // 1.0 is the far end of the usual depth range, so a Less test passes for anything nearer.
    float depthClearValue = 1.0f;
    uint32_t stencilClearValue = 0;
    std::vector<TextureSubresourceRange> ranges;
};

struct MemoryBarrier {
    PipelineStageFlags srcStages;
    AccessFlags srcMask;
    PipelineStageFlags dstStages;
    AccessFlags dstMask;
};

struct MemoryBarrierOptions {
    std::vector<MemoryBarrier> memoryBarriers;
};

struct BufferMemoryBarrierOptions {
    PipelineStageFlags srcStages;
    AccessFlags srcMask;
    PipelineStageFlags dstStages;
    AccessFlags dstMask;
    uint32_t srcQueueTypeIndex = ~0u; // ignored
    uint32_t dstQueueTypeIndex = ~0u;
    Handle<Buffer_t> buffer;
    uint64_t offset = 0;
    // All ones is Vulkan's whole-size value: the barrier covers everything from offset to the end
    // of the buffer.
    uint64_t size = ~uint64_t(0);
};

struct TextureMemoryBarrierOptions {
    PipelineStageFlags srcStages;
    AccessFlags srcMask;
    PipelineStageFlags dstStages;
    AccessFlags dstMask;
    TextureLayout oldLayout = TextureLayout::Undefined;
    // Must be set by the caller, as Vulkan does not accept Undefined as the layout to move to.
    // Undefined as the old layout is allowed, but the previous contents may then be lost.
    TextureLayout newLayout = TextureLayout::Undefined;
    uint32_t srcQueueTypeIndex = ~0u;
    uint32_t dstQueueTypeIndex = ~0u;
    Handle<Texture_t> texture;
    // Covers all mip levels and layers by default, but its aspect mask starts as None and has to
    // be filled in.
    TextureSubresourceRange range;
};

} // namespace TarnGpu

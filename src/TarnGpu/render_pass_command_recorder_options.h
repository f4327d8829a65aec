/*
 * Option structs for beginning a render pass, and the small command structs recorded inside render
 * and compute passes. RenderPassCommandRecorderOptions gathers the attachments, whose load and
 * store operations and layouts decide what happens to image contents at the edges of the pass. The
 * defaults suit a pass that clears its target and then presents it.
 */
#pragma once

#include "TarnGpu/gpu_core.h"
#include "TarnGpu/handle.h"

#include <array>
#include <vector>

namespace TarnGpu {

struct ColorClearValue {
    // Floats are kept as their bits, so 1.0f is 0x3f800000. Equality compares those bits, which
    // makes 0.0f and -0.0f different.
    std::array<uint32_t, 4> uint32 = {0, 0, 0, 0}; // bit patterns of the clear colour
    static ColorClearValue fromFloats(float r, float g, float b, float a);
    friend bool operator==(const ColorClearValue&, const ColorClearValue&) = default;
};

// With more than one sample per pixel the attachment is resolved into
// `resolveView`, which has layouts of its own. The multisampled image is then
// only a scratch surface: its contents are dropped at the end of the pass and
// it stays colour-attachment-optimal, unless `keepMultisampled` asks for the
// store operation and final layout given here.
struct ColorAttachment {
    Handle<TextureView_t> view;
    Handle<TextureView_t> resolveView;
    AttachmentLoadOperation loadOperation = AttachmentLoadOperation::Clear;
    AttachmentStoreOperation storeOperation = AttachmentStoreOperation::Store;
    ColorClearValue clearValue;
    // Undefined allows the old contents to be discarded, so a pass that loads them has to name the
    // image's actual layout.
    TextureLayout initialLayout = TextureLayout::Undefined;
    TextureLayout layout = TextureLayout::ColorAttachmentOptimal;
    // Suits a swapchain image; a texture that is sampled or copied afterwards needs another layout
    // here.
    TextureLayout finalLayout = TextureLayout::PresentSrc;
    TextureLayout resolveInitialLayout = TextureLayout::Undefined;
    TextureLayout resolveFinalLayout = TextureLayout::PresentSrc;
    bool keepMultisampled = false;
};

struct DepthStencilAttachment {
    Handle<TextureView_t> view;
    Handle<TextureView_t> resolveView;
    AttachmentLoadOperation depthLoadOperation = AttachmentLoadOperation::Clear;
    AttachmentStoreOperation depthStoreOperation = AttachmentStoreOperation::Store;
    float depthClearValue = 1.0f;
    // With DontCare on both load and store, stencil values are undefined at the start and may be
    // lost at the end, so a pass that relies on them has to change these.
    AttachmentLoadOperation stencilLoadOperation = AttachmentLoadOperation::DontCare;
    AttachmentStoreOperation stencilStoreOperation = AttachmentStoreOperation::DontCare;
    uint32_t stencilClearValue = 0;
    TextureLayout initialLayout = TextureLayout::Undefined;
    TextureLayout layout = TextureLayout::DepthStencilAttachmentOptimal;
    TextureLayout finalLayout = TextureLayout::DepthStencilAttachmentOptimal;
    TextureLayout resolveInitialLayout = TextureLayout::Undefined;
    TextureLayout resolveFinalLayout = TextureLayout::DepthStencilAttachmentOptimal;
    ResolveModeFlagBits depthResolveMode = ResolveModeFlagBits::None;
    ResolveModeFlagBits stencilResolveMode = ResolveModeFlagBits::None;
};

struct RenderPassCommandRecorderOptions {
    std::vector<ColorAttachment> colorAttachments;
    DepthStencilAttachment depthStencilAttachment;
    SampleCountFlagBits samples = SampleCountFlagBits::Samples1Bit;
    uint32_t viewCount = 1;
};

// Width and height have no usable default and have to be set.
struct Viewport {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float minDepth = 0.0f;
    float maxDepth = 1.0f;
};

struct Rect2D {
    Offset2D offset;
    Extent2D extent;
};

struct DrawCommand {
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 1;
    uint32_t firstVertex = 0;
    uint32_t firstInstance = 0;
};

struct DrawIndexedCommand {
    uint32_t indexCount = 0;
    uint32_t instanceCount = 1;
    uint32_t firstIndex = 0;
    // Added to the index after it is read: index 5 with an offset of 100 fetches vertex 105. It is
    // signed, so it may also move backwards.
    int32_t vertexOffset = 0;
    uint32_t firstInstance = 0;
};

// Command k is read at offset + k * stride, so a stride of 0 is fit for a single draw. Vulkan's
// records take 16 bytes for plain draws and 20 for indexed ones; the alias below shares this
// struct, so the type does not tell them apart.
struct DrawIndirectCommand {
    Handle<Buffer_t> buffer;
    uint64_t offset = 0;
    uint32_t drawCount = 1;
    uint32_t stride = 0;
};

using DrawIndexedIndirectCommand = DrawIndirectCommand;

// Counts work groups, not invocations. A shader with an 8x8 local size covers 1920x1080 pixels
// with 240x135x1 groups.
struct ComputeCommand {
    uint32_t workGroupX = 1;
    uint32_t workGroupY = 1;
    uint32_t workGroupZ = 1;
};

struct ComputeCommandIndirect {
    Handle<Buffer_t> buffer;
    // In Vulkan this locates three 32-bit group counts, 12 bytes in all, and has to be a multiple
    // of 4.
    uint64_t offset = 0;
};

} // namespace TarnGpu

#pragma once

#include "TarnGpu/gpu_core.h"

#include <cstddef>
#include <vector>

namespace TarnGpu {

// A depth-stencil resolve needs samples to resolve and a way to resolve them;
// anything else is not a valid subpass.
inline bool depthResolveIsValid(SampleCountFlagBits samples, ResolveModeFlagBits depthMode,
                                ResolveModeFlagBits stencilMode) {
    return uint32_t(samples) > 1 &&
           (depthMode != ResolveModeFlagBits::None || stencilMode != ResolveModeFlagBits::None);
}

// What a render pass is made of. Formats come from the attachments' views
// (render-pass recorders) or from the pipeline options (pipelines). The
// layouts and operations are the ones the render pass really uses, after the
// multisample rules of the recorder were applied.
struct RenderPassDescription {
    struct Color {
        Format format = Format::UNDEFINED;
        AttachmentLoadOperation load = AttachmentLoadOperation::Clear;
        AttachmentStoreOperation store = AttachmentStoreOperation::Store;
        TextureLayout initialLayout = TextureLayout::Undefined;
        TextureLayout layout = TextureLayout::ColorAttachmentOptimal;
        TextureLayout finalLayout = TextureLayout::ColorAttachmentOptimal;
        bool hasResolve = false;
        TextureLayout resolveInitialLayout = TextureLayout::Undefined;
        TextureLayout resolveFinalLayout = TextureLayout::ColorAttachmentOptimal;
        friend bool operator==(const Color&, const Color&) = default;
    };
    std::vector<Color> colors;
    bool hasDepth = false;
    Format depthFormat = Format::UNDEFINED;
    AttachmentLoadOperation depthLoad = AttachmentLoadOperation::Clear;
    AttachmentStoreOperation depthStore = AttachmentStoreOperation::Store;
    AttachmentLoadOperation stencilLoad = AttachmentLoadOperation::DontCare;
    AttachmentStoreOperation stencilStore = AttachmentStoreOperation::DontCare;
    TextureLayout depthInitialLayout = TextureLayout::Undefined;
    TextureLayout depthLayout = TextureLayout::DepthStencilAttachmentOptimal;
    TextureLayout depthFinalLayout = TextureLayout::DepthStencilAttachmentOptimal;
    bool hasDepthResolve = false;
    TextureLayout depthResolveInitialLayout = TextureLayout::Undefined;
    TextureLayout depthResolveFinalLayout = TextureLayout::DepthStencilAttachmentOptimal;
    ResolveModeFlagBits depthResolveMode = ResolveModeFlagBits::None;
    ResolveModeFlagBits stencilResolveMode = ResolveModeFlagBits::None;
    SampleCountFlagBits samples = SampleCountFlagBits::Samples1Bit;
    uint32_t viewCount = 1;

    friend bool operator==(const RenderPassDescription&, const RenderPassDescription&) = default;
};

// The render-pass cache's hash: formats, operations, layouts, sample and view
// count; clear values are not part of a render pass. The cache compares whole
// descriptions, so two that happen to hash alike still get passes of their own.
size_t renderPassKey(const RenderPassDescription& description);

// Whether attachments of this sample count need a resolve.
inline bool isMultisampled(SampleCountFlagBits samples) {
    return uint32_t(samples) > 1;
}

struct RenderPassDescriptionHash {
    size_t operator()(const RenderPassDescription& description) const noexcept {
        return renderPassKey(description);
    }
};

} // namespace TarnGpu

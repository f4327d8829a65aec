/*
 * Translates a view mode into the ordered list of render phases for the stereo pass. Each phase
 * joins the mask of one named layer with its own depth, blend or primitive state. The photograph
 * mode returns early with a single phase; otherwise three state sets are built and listed in
 * drawing order. The depth comparisons derive from the engine's kNearerDepthPasses, so they follow
 * its depth direction.
 */
#include "view_mode_phases.h"

#include "Aurel/core/layer_manager.h"

#include <memory>

namespace all {

namespace {

using Aurel::RenderPhase;
using Aurel::RenderStateSet;

// The states move into a shared object, so copies of a phase refer to one set instead of
// duplicating it.
RenderPhase phase(uint32_t layerMask, RenderPhase::Type type, RenderStateSet states) {
    return RenderPhase{.layerMask = layerMask,
                       .type = type,
                       .layerFilter = RenderPhase::LayerFilter::AllBits,
                       .renderStates = std::make_shared<RenderStateSet>(std::move(states)),
                       .frustumCulling = false};
}

// What lies at the depth the buffer was cleared to passes as well.
constexpr TarnGpu::CompareOperation kFarOrNearerDepthPasses =
    RenderPhase::kNearerDepthPasses == TarnGpu::CompareOperation::Greater
        ? TarnGpu::CompareOperation::GreaterOrEqual
        : TarnGpu::CompareOperation::LessOrEqual;

} // namespace

std::vector<RenderPhase> renderPhasesForViewMode(ViewMode mode, const Aurel::LayerManager& layers) {
    if (mode == ViewMode::StereoImage) {
        RenderStateSet image;
        image.depthStencil =
            TarnGpu::DepthStencilOptions{.depthTestEnabled = false, .depthWritesEnabled = false};
        // With culling off, the strip shows whichever way its triangles wind.
        image.primitive = TarnGpu::PrimitiveOptions{.topology = TarnGpu::PrimitiveTopology::TriangleStrip,
                                                    .cullMode = TarnGpu::CullModeFlagBits::None,
                                                    .lineWidth = 1.0f};
        return {phase(layers.layerMask({"StereoImage"}), RenderPhase::Type::Opaque, std::move(image))};
    }

    RenderStateSet opaque;
    opaque.depthStencil =
        TarnGpu::DepthStencilOptions{.depthTestEnabled = true,
                                     .depthWritesEnabled = true,
                                     .depthCompareOperation = RenderPhase::kNearerDepthPasses};
    RenderStateSet alpha;
    // Opaque surfaces in front still hide blended ones, but without depth writes a blended surface
    // cannot reject another that is drawn after it.
    alpha.depthStencil =
        TarnGpu::DepthStencilOptions{.depthTestEnabled = true,
                                     .depthWritesEnabled = false,
                                     .depthCompareOperation = RenderPhase::kNearerDepthPasses};
    // The format is left for the algorithm to take from the target.
    const TarnGpu::BlendComponent over{.operation = TarnGpu::BlendOperation::Add,
                                       .srcFactor = TarnGpu::BlendFactor::SrcAlpha,
                                       .dstFactor = TarnGpu::BlendFactor::OneMinusSrcAlpha};
    // A source alpha of 0.25 gives 0.25 of the new colour plus 0.75 of the colour already there.
    alpha.colorTargets = std::vector<TarnGpu::RenderTargetOptions>{
        {.blending = {.blendingEnabled = true, .color = over, .alpha = over},
         .writeMask = TarnGpu::ColorComponentFlagBits::AllComponents}};
    // The sky lies at the far plane, where the depth buffer starts: it passes
    // only where nothing opaque was drawn, and blended surfaces go over it.
    RenderStateSet sky;
    // If nearer means Greater and the buffer is cleared to 0, sky at depth 0 passes on untouched
    // pixels (0 >= 0) and fails where an opaque surface left 0.3. A strict comparison would reject
    // it everywhere.
    sky.depthStencil = TarnGpu::DepthStencilOptions{.depthTestEnabled = true,
                                                    .depthWritesEnabled = false,
                                                    .depthCompareOperation = kFarOrNearerDepthPasses};
    // The sky relies on the depth the opaque phase has written, and blending needs both already in
    // the colour target.
    return {phase(layers.layerMask({"Opaque"}), RenderPhase::Type::Opaque, std::move(opaque)),
            phase(layers.layerMask({"Sky"}), RenderPhase::Type::Unsorted, std::move(sky)),
            phase(layers.layerMask({"Alpha"}), RenderPhase::Type::Alpha, std::move(alpha))};
}

} // namespace all

#pragma once

#include "TarnGpu/graphics_pipeline_options.h"

#include <optional>
#include <vector>

namespace Aurel {

// Per-draw overrides of pipeline state. Every part is optional; a part left
// empty falls back to the render algorithm's defaults when the pipeline is
// created, so a phase only states what it changes.
struct RenderStateSet {
    std::optional<TarnGpu::PrimitiveOptions> primitive;
    std::optional<TarnGpu::DepthStencilOptions> depthStencil;
    std::optional<TarnGpu::MultisampleOptions> multisample;
    // Colour targets, one per attachment; empty means "none given".
    std::optional<std::vector<TarnGpu::RenderTargetOptions>> colorTargets;
};

} // namespace Aurel

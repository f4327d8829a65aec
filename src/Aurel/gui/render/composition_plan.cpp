#include "Aurel/gui/render/composition_plan.h"

namespace Aurel::Render {

CompositionPlan::CompositionPlan(StereoOutputMode mode, uint32_t width, uint32_t height) noexcept {
    const float w = float(width);
    const float h = float(height);
    const TarnGpu::Viewport whole{.x = 0.0f, .y = 0.0f, .width = w, .height = h};
    switch (mode) {
    case StereoOutputMode::SideBySide:
        // Viewports may be fractional: for an odd width the halves meet
        // mid-pixel rather than leaving a column out.
        add({.viewport = {.x = 0.0f, .y = 0.0f, .width = w / 2.0f, .height = h},
             .pushesArrayLayer = true,
             .arrayLayer = 0});
        add({.viewport = {.x = w / 2.0f, .y = 0.0f, .width = w / 2.0f, .height = h},
             .pushesArrayLayer = true,
             .arrayLayer = 1});
        break;
    case StereoOutputMode::LeftEyeOnly:
        add({.viewport = whole, .pushesArrayLayer = true, .arrayLayer = 0});
        break;
    case StereoOutputMode::RightEyeOnly:
        add({.viewport = whole, .pushesArrayLayer = true, .arrayLayer = 1});
        break;
    case StereoOutputMode::Anaglyph:
        add({.viewport = whole, .pipeline = CompositionPipeline::Anaglyph});
        break;
    case StereoOutputMode::Layered:
        break;
    }
}

} // namespace Aurel::Render

/*
 * Translates a stereo output mode into the full-screen draws of the composition pass. The switch
 * appends at most two steps, which is all that m_steps holds, and add() does not check that bound.
 * Eye swapping is settled once, up front, by choosing layer numbers, so the cases need no special
 * handling for it.
 */
#include "Aurel/gui/render/composition_plan.h"

namespace Aurel::Render {

CompositionPlan::CompositionPlan(StereoOutputMode mode, uint32_t width, uint32_t height,
                                 const CompositionSettings& settings) noexcept {
    const float w = float(width);
    const float h = float(height);
    const TarnGpu::Viewport whole{.x = 0.0f, .y = 0.0f, .width = w, .height = h};
    // The layer that is shown where the left eye belongs.
    const int32_t left = settings.eyesSwapped ? 1 : 0;
    // Normally left is 0 and right is 1; swapped, left is 1 and right is 0.
    const int32_t right = 1 - left;
    // One draw covers the target and samples both layers, so only the left layer is passed on.
    const auto bothEyes = [&](CompositionPipeline pipeline) {
        add({.viewport = whole,
             .pipeline = pipeline,
             .constants = {.arrayLayer = left, .screenRowOfTop = settings.screenRowOfTop}});
    };
    switch (mode) {
    // A width of 1921 gives two viewports 960.5 wide, the second starting at 960.5.
    case StereoOutputMode::SideBySide:
        // Viewports may be fractional: for an odd width the halves meet
        // mid-pixel rather than leaving a column out.
        add({.viewport = {.x = 0.0f, .y = 0.0f, .width = w / 2.0f, .height = h},
             .constants = {.arrayLayer = left}});
        add({.viewport = {.x = w / 2.0f, .y = 0.0f, .width = w / 2.0f, .height = h},
             .constants = {.arrayLayer = right}});
        break;
    case StereoOutputMode::LeftEyeOnly:
        add({.viewport = whole, .constants = {.arrayLayer = left}});
        break;
    case StereoOutputMode::RightEyeOnly:
        add({.viewport = whole, .constants = {.arrayLayer = right}});
        break;
    case StereoOutputMode::Anaglyph:
        bothEyes(CompositionPipeline::Anaglyph);
        break;
    case StereoOutputMode::TopBottom:
        bothEyes(CompositionPipeline::TopBottom);
        break;
    case StereoOutputMode::RowInterleaved:
        bothEyes(CompositionPipeline::RowInterleaved);
        break;
    case StereoOutputMode::AnaglyphDubois:
        bothEyes(CompositionPipeline::AnaglyphDubois);
        break;
    // Adds no step, so empty() tells the caller that there is nothing to compose.
    case StereoOutputMode::Layered:
        break;
    }
}

} // namespace Aurel::Render

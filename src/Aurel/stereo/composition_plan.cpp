/*
 * Turns a stereo output mode and a target size into at most two full-screen draws. The constructor
 * does all the work: it decides which layer stands for each eye, adds one step per half where each
 * eye has its own area, or a single step over the whole target for the programs that read both
 * layers, and last writes the floating window's bands into the steps it added. No GPU object is
 * touched here; the plan is plain data that StereoComposition::draw() walks in order.
 */
#include "Aurel/stereo/composition_plan.h"

namespace Aurel::Render {

CompositionPlan::CompositionPlan(StereoOutputMode mode, uint32_t width, uint32_t height,
                                 const CompositionSettings& settings) noexcept {
    const float w = float(width);
    const float h = float(height);
    const TarnGpu::Viewport whole{.x = 0.0f, .y = 0.0f, .width = w, .height = h};
    // The layer that is shown where the left eye belongs.
    const int32_t left = settings.eyesSwapped ? 1 : 0;
    // Without a swap left is 0 and right is 1, with it 1 and 0. The cases below take their layers
    // from these two, so the swap needs no case of its own.
    const int32_t right = 1 - left;
    const auto bothEyes = [&](CompositionPipeline pipeline, int32_t variant = 0) {
        add({.viewport = whole,
             .pipeline = pipeline,
             .constants = {.arrayLayer = left,
                           .screenRowOfTop = settings.screenRowOfTop,
                           .screenColumnOfLeft = settings.screenColumnOfLeft,
                           .variant = variant}});
    };
    // Full-size halves: each eye's layer drawn unscaled, centred on its half
    // of the target and cut at the half's edges, so that the middle of the
    // eye's frame shows at its own proportions.
    const uint32_t halfWidth = width / 2;
    // Integer halves round down and the second scissor takes the rest: a width of 1921 gives
    // scissors of 960 and 961 pixels, so no column is left out.
    const uint32_t halfHeight = height / 2;
    switch (mode) {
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
    case StereoOutputMode::SideBySideFull:
        // For a width of 1920 this viewport runs from -480 to 1440 and is centred on 480, the
        // middle of the left half. The scissor keeps 0 to 960, which shows columns 480 to 1440 of
        // the eye's frame; the right eye's viewport, 480 to 2400, shows the same columns.
        add({.viewport = {.x = -w / 4.0f, .y = 0.0f, .width = w, .height = h},
             .scissor = {.offset = {0, 0}, .extent = {halfWidth, height}},
             .constants = {.arrayLayer = left}});
        add({.viewport = {.x = w / 4.0f, .y = 0.0f, .width = w, .height = h},
             .scissor = {.offset = {int32_t(halfWidth), 0}, .extent = {width - halfWidth, height}},
             .constants = {.arrayLayer = right}});
        break;
    case StereoOutputMode::TopBottomFull:
        // The same vertically: for a height of 1080 the viewport starts at -270 and is centred on
        // 270, the middle of the upper half.
        add({.viewport = {.x = 0.0f, .y = -h / 4.0f, .width = w, .height = h},
             .scissor = {.offset = {0, 0}, .extent = {width, halfHeight}},
             .constants = {.arrayLayer = left}});
        add({.viewport = {.x = 0.0f, .y = h / 4.0f, .width = w, .height = h},
             .scissor = {.offset = {0, int32_t(halfHeight)}, .extent = {width, height - halfHeight}},
             .constants = {.arrayLayer = right}});
        break;
    case StereoOutputMode::RowInterleaved:
        bothEyes(CompositionPipeline::Interleaved, int32_t(CompositionInterleave::Rows));
        break;
    case StereoOutputMode::ColumnInterleaved:
        bothEyes(CompositionPipeline::Interleaved, int32_t(CompositionInterleave::Columns));
        break;
    case StereoOutputMode::Checkerboard:
        bothEyes(CompositionPipeline::Interleaved, int32_t(CompositionInterleave::Checkerboard));
        break;
    case StereoOutputMode::AnaglyphDubois:
        bothEyes(CompositionPipeline::AnaglyphDubois, int32_t(CompositionGlasses::RedCyan));
        break;
    case StereoOutputMode::AnaglyphGreenMagenta:
        bothEyes(CompositionPipeline::AnaglyphDubois, int32_t(CompositionGlasses::GreenMagenta));
        break;
    case StereoOutputMode::AnaglyphAmberBlue:
        bothEyes(CompositionPipeline::AnaglyphDubois, int32_t(CompositionGlasses::AmberBlue));
        break;
    case StereoOutputMode::Layered:
        break;
    }
    // Done after the switch so that a step carries the bands whichever case added it; for an empty
    // plan the loop does nothing.
    for (uint32_t i = 0; i < m_count; ++i) {
        m_steps[i].constants.leftEyeBand = settings.leftEyeBand;
        m_steps[i].constants.rightEyeBand = settings.rightEyeBand;
    }
}

} // namespace Aurel::Render

/*
 * Checks how a CompositionPlan turns an output mode, a target size and the settings into a list of
 * draw steps. A step names its viewport, scissor and pipeline, and its constants tell the shader
 * which layer to read and where the target lies on the screen. Expected steps are written out as
 * tables and compared field by field. Swapping the eyes changes the layers and leaves viewports
 * and pipelines alone.
 */
#include "Aurel/stereo/composition_plan.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace Aurel::Render;
using Aurel::StereoOutputMode;

// What a test expects of one step. The trailing fields default to 0, so a short initialiser also
// demands that the plan leaves those constants at 0.
struct Expected {
    float x, width;
    CompositionPipeline pipeline;
    int32_t layer;
    int32_t screenRowOfTop = 0;
    int32_t variant = 0;
    int32_t screenColumnOfLeft = 0;
};

// Compares a whole plan with the expected steps, in order. The ASSERT on the count comes before
// the loop so that a plan of the wrong length ends this helper instead of being indexed past its
// end; the calling test goes on with its next mode.
void expectPlan(StereoOutputMode mode, uint32_t width, uint32_t height, const std::vector<Expected>& expected,
                const CompositionSettings& settings = {}) {
    SCOPED_TRACE(uint32_t(mode));
    SCOPED_TRACE(settings.eyesSwapped ? "swapped" : "as rendered");
    const CompositionPlan plan(mode, width, height, settings);
    ASSERT_EQ(plan.steps().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const CompositionStep& step = plan.steps()[i];
        EXPECT_EQ(step.viewport.x, expected[i].x);
        EXPECT_EQ(step.viewport.y, 0.0f);
        EXPECT_EQ(step.viewport.width, expected[i].width);
        EXPECT_EQ(step.viewport.height, float(height));
        EXPECT_EQ(step.viewport.minDepth, 0.0f);
        EXPECT_EQ(step.viewport.maxDepth, 1.0f);
        EXPECT_EQ(step.pipeline, expected[i].pipeline);
        EXPECT_EQ(step.constants.arrayLayer, expected[i].layer);
        EXPECT_EQ(step.constants.screenRowOfTop, expected[i].screenRowOfTop);
        EXPECT_EQ(step.constants.variant, expected[i].variant);
        EXPECT_EQ(step.constants.screenColumnOfLeft, expected[i].screenColumnOfLeft);
        EXPECT_EQ(step.scissor.extent.width, 0u) << "the whole target";
        EXPECT_EQ(step.vertexCount, 6u);
    }
}

TEST(CompositionPlan, EachOutputModeDrawsTheLayersWhereItSays) {
    using P = CompositionPipeline;
    // Side by side needs two draws, one layer for each half. Modes that mix both eyes in one
    // picture need a single draw over the full width and are given only the left eye's layer.
    expectPlan(StereoOutputMode::SideBySide, 1280, 720, {{0, 640, P::Stereo, 0}, {640, 640, P::Stereo, 1}});
    expectPlan(StereoOutputMode::LeftEyeOnly, 1280, 720, {{0, 1280, P::Stereo, 0}});
    expectPlan(StereoOutputMode::RightEyeOnly, 1280, 720, {{0, 1280, P::Stereo, 1}});
    expectPlan(StereoOutputMode::Anaglyph, 1280, 720, {{0, 1280, P::Anaglyph, 0}});
    expectPlan(StereoOutputMode::TopBottom, 1280, 720, {{0, 1280, P::TopBottom, 0}});
    // The three interleaved modes share a pipeline and differ only in the variant: 0 for rows, 1
    // for columns, 2 for the checkerboard. The Dubois pipeline picks its glasses in the same way.
    expectPlan(StereoOutputMode::RowInterleaved, 1280, 720, {{0, 1280, P::Interleaved, 0, 0, 0}});
    expectPlan(StereoOutputMode::ColumnInterleaved, 1280, 720, {{0, 1280, P::Interleaved, 0, 0, 1}});
    expectPlan(StereoOutputMode::Checkerboard, 1280, 720, {{0, 1280, P::Interleaved, 0, 0, 2}});
    expectPlan(StereoOutputMode::AnaglyphDubois, 1280, 720, {{0, 1280, P::AnaglyphDubois, 0, 0, 0}});
    expectPlan(StereoOutputMode::AnaglyphGreenMagenta, 1280, 720, {{0, 1280, P::AnaglyphDubois, 0, 0, 1}});
    expectPlan(StereoOutputMode::AnaglyphAmberBlue, 1280, 720, {{0, 1280, P::AnaglyphDubois, 0, 0, 2}});
    expectPlan(StereoOutputMode::Layered, 1280, 720, {});
    EXPECT_TRUE(CompositionPlan(StereoOutputMode::Layered, 1280, 720).empty());
    // A value that matches no mode gives an empty plan, as Layered does, so a caller has to be
    // ready for a plan without steps.
    EXPECT_TRUE(CompositionPlan(StereoOutputMode(42), 1280, 720).empty());
}

// Swapped, every output shows layer 1 where the left eye belongs; the
// programs that show both eyes learn it from the layer they are given.
TEST(CompositionPlan, SwappedEyesTradePlacesInEveryOutput) {
    using P = CompositionPipeline;
    // Row 7 and column 5 differ from each other and from the layers and variants, so constants
    // that end up in the wrong field show.
    const CompositionSettings swapped{.eyesSwapped = true, .screenRowOfTop = 7, .screenColumnOfLeft = 5};
    // Steps of the Stereo pipeline expect row and column 0 although the settings say 7 and 5: the
    // screen position goes only to the programs that show both eyes.
    expectPlan(StereoOutputMode::SideBySide, 1280, 720, {{0, 640, P::Stereo, 1}, {640, 640, P::Stereo, 0}},
               swapped);
    expectPlan(StereoOutputMode::LeftEyeOnly, 1280, 720, {{0, 1280, P::Stereo, 1}}, swapped);
    expectPlan(StereoOutputMode::RightEyeOnly, 1280, 720, {{0, 1280, P::Stereo, 0}}, swapped);
    expectPlan(StereoOutputMode::Anaglyph, 1280, 720, {{0, 1280, P::Anaglyph, 1, 7, 0, 5}}, swapped);
    expectPlan(StereoOutputMode::TopBottom, 1280, 720, {{0, 1280, P::TopBottom, 1, 7, 0, 5}}, swapped);
    expectPlan(StereoOutputMode::RowInterleaved, 1280, 720, {{0, 1280, P::Interleaved, 1, 7, 0, 5}}, swapped);
    expectPlan(StereoOutputMode::ColumnInterleaved, 1280, 720, {{0, 1280, P::Interleaved, 1, 7, 1, 5}},
               swapped);
    expectPlan(StereoOutputMode::Checkerboard, 1280, 720, {{0, 1280, P::Interleaved, 1, 7, 2, 5}}, swapped);
    expectPlan(StereoOutputMode::AnaglyphDubois, 1280, 720, {{0, 1280, P::AnaglyphDubois, 1, 7, 0, 5}},
               swapped);
    expectPlan(StereoOutputMode::AnaglyphAmberBlue, 1280, 720, {{0, 1280, P::AnaglyphDubois, 1, 7, 2, 5}},
               swapped);
    expectPlan(StereoOutputMode::Layered, 1280, 720, {}, swapped);
}

TEST(CompositionPlan, SideBySideHalvesOfAnOddWidthMeetWithoutAGap) {
    // The halves are 1279 / 2 = 639.5 wide, and the second starts at exactly 639.5. Rounding the
    // width down to 639 would leave a column that neither half covers.
    expectPlan(
        StereoOutputMode::SideBySide, 1279, 100,
        {{0, 639.5f, CompositionPipeline::Stereo, 0}, {639.5f, 639.5f, CompositionPipeline::Stereo, 1}});
}

// Full-size halves: each eye's layer at the target's own size, centred on
// its half and cut at the half's edge, so that none of it reaches the other
// half; of an odd size the second half takes the odd pixel.
TEST(CompositionPlan, FullSizeHalvesShowTheMiddleOfEachEyeUnscaled) {
    struct Case {
        StereoOutputMode mode;
        bool swapped;
        uint32_t width, height;
        std::array<TarnGpu::Viewport, 2> viewports;
        std::array<TarnGpu::Rect2D, 2> scissors;
    };
    // A full-size viewport centred on the first half starts at W/4 - W/2 = -W/4, and on the second
    // half at +W/4: 1280 gives -320 and 320, 1279 gives -319.75 and 319.75, and a height of 481
    // gives -120.25 and 120.25. The scissors are whole pixels, so 1279 splits into 639 and 640,
    // and 481 into 240 and 241.
    const Case cases[] = {
        {StereoOutputMode::SideBySideFull,
         false,
         1280,
         720,
         {{{.x = -320, .width = 1280, .height = 720}, {.x = 320, .width = 1280, .height = 720}}},
         {{{{0, 0}, {640, 720}}, {{640, 0}, {640, 720}}}}},
        {StereoOutputMode::SideBySideFull,
         true,
         1279,
         100,
         {{{.x = -319.75f, .width = 1279, .height = 100}, {.x = 319.75f, .width = 1279, .height = 100}}},
         {{{{0, 0}, {639, 100}}, {{639, 0}, {640, 100}}}}},
        {StereoOutputMode::TopBottomFull,
         false,
         640,
         481,
         {{{.y = -120.25f, .width = 640, .height = 481}, {.y = 120.25f, .width = 640, .height = 481}}},
         {{{{0, 0}, {640, 240}}, {{0, 240}, {640, 241}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(uint32_t(c.mode));
        SCOPED_TRACE(c.swapped ? "swapped" : "as rendered");
        const CompositionPlan plan(c.mode, c.width, c.height, {.eyesSwapped = c.swapped});
        ASSERT_EQ(plan.steps().size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            const CompositionStep& step = plan.steps()[i];
            EXPECT_EQ(step.pipeline, CompositionPipeline::Stereo);
            // The exclusive or flips the layer when the eyes are swapped: step 0 reads layer 0 ^ 1
            // = 1 and step 1 reads 1 ^ 1 = 0. The viewports and scissors stay with their halves.
            EXPECT_EQ(step.constants.arrayLayer, int32_t(i) ^ int32_t(c.swapped));
            EXPECT_EQ(step.viewport.x, c.viewports[i].x) << i;
            EXPECT_EQ(step.viewport.y, c.viewports[i].y) << i;
            EXPECT_EQ(step.viewport.width, c.viewports[i].width) << i;
            EXPECT_EQ(step.viewport.height, c.viewports[i].height) << i;
            // The two viewports overlap in the middle of the target, so the scissor alone keeps
            // the eyes apart. Here its extent must be filled in, unlike the zero extent of the
            // other modes.
            EXPECT_EQ(step.scissor.offset.x, c.scissors[i].offset.x) << i;
            EXPECT_EQ(step.scissor.offset.y, c.scissors[i].offset.y) << i;
            EXPECT_EQ(step.scissor.extent.width, c.scissors[i].extent.width) << i;
            EXPECT_EQ(step.scissor.extent.height, c.scissors[i].extent.height) << i;
        }
    }
}

} // namespace

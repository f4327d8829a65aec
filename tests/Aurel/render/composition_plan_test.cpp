/*
 * Checks which draws a stereo output mode turns into. A plan is built from mode, target size and
 * settings, and its steps are compared in order with a table of viewport, pipeline and push
 * constants. No GPU is needed, as the plan is plain data. The three tests cover the eyes as
 * rendered, the eyes swapped, and a width that does not halve evenly.
 */
#include "Aurel/gui/render/composition_plan.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace Aurel::Render;
using Aurel::StereoOutputMode;

struct Expected {
    float x, width;
    CompositionPipeline pipeline;
    int32_t layer;
    // Stays 0 for the plain stereo pipeline even when the settings carry another row, so the rows
    // below leave it out on purpose.
    int32_t screenRowOfTop = 0;
};

void expectPlan(StereoOutputMode mode, uint32_t width, uint32_t height, const std::vector<Expected>& expected,
                const CompositionSettings& settings = {}) {
    SCOPED_TRACE(uint32_t(mode));
    SCOPED_TRACE(settings.eyesSwapped ? "swapped" : "as rendered");
    const CompositionPlan plan(mode, width, height, settings);
    // Has to stop here on a mismatch, because the loop indexes the plan's steps by the length of
    // the expected list.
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
        // The count has to match what the vertex shaders generate, since no vertex buffer supplies
        // the positions.
        EXPECT_EQ(step.vertexCount, 6u);
    }
}

TEST(CompositionPlan, EachOutputModeDrawsTheLayersWhereItSays) {
    using P = CompositionPipeline;
    // Showing the eyes next to each other takes two steps with one pipeline, told apart by layer
    // and viewport. The modes that combine both eyes in one program take a single step, and their
    // layer names the left eye.
    expectPlan(StereoOutputMode::SideBySide, 1280, 720, {{0, 640, P::Stereo, 0}, {640, 640, P::Stereo, 1}});
    expectPlan(StereoOutputMode::LeftEyeOnly, 1280, 720, {{0, 1280, P::Stereo, 0}});
    expectPlan(StereoOutputMode::RightEyeOnly, 1280, 720, {{0, 1280, P::Stereo, 1}});
    expectPlan(StereoOutputMode::Anaglyph, 1280, 720, {{0, 1280, P::Anaglyph, 0}});
    expectPlan(StereoOutputMode::TopBottom, 1280, 720, {{0, 1280, P::TopBottom, 0}});
    expectPlan(StereoOutputMode::RowInterleaved, 1280, 720, {{0, 1280, P::RowInterleaved, 0, 0}});
    expectPlan(StereoOutputMode::AnaglyphDubois, 1280, 720, {{0, 1280, P::AnaglyphDubois, 0}});
    expectPlan(StereoOutputMode::Layered, 1280, 720, {});
    EXPECT_TRUE(CompositionPlan(StereoOutputMode::Layered, 1280, 720).empty());
    // A value outside the enum gives an empty plan, just as Layered does, so a caller must be
    // ready for a plan with nothing to draw.
    EXPECT_TRUE(CompositionPlan(StereoOutputMode(42), 1280, 720).empty());
}

// Swapped, every output shows layer 1 where the left eye belongs; the
// programs that show both eyes learn it from the layer they are given.
TEST(CompositionPlan, SwappedEyesTradePlacesInEveryOutput) {
    using P = CompositionPipeline;
    // The non-zero row shows which steps pass it on: the combining programs carry the 7, while the
    // plain stereo steps keep 0.
    const CompositionSettings swapped{.eyesSwapped = true, .screenRowOfTop = 7};
    expectPlan(StereoOutputMode::SideBySide, 1280, 720, {{0, 640, P::Stereo, 1}, {640, 640, P::Stereo, 0}},
               swapped);
    expectPlan(StereoOutputMode::LeftEyeOnly, 1280, 720, {{0, 1280, P::Stereo, 1}}, swapped);
    expectPlan(StereoOutputMode::RightEyeOnly, 1280, 720, {{0, 1280, P::Stereo, 0}}, swapped);
    expectPlan(StereoOutputMode::Anaglyph, 1280, 720, {{0, 1280, P::Anaglyph, 1, 7}}, swapped);
    expectPlan(StereoOutputMode::TopBottom, 1280, 720, {{0, 1280, P::TopBottom, 1, 7}}, swapped);
    expectPlan(StereoOutputMode::RowInterleaved, 1280, 720, {{0, 1280, P::RowInterleaved, 1, 7}}, swapped);
    expectPlan(StereoOutputMode::AnaglyphDubois, 1280, 720, {{0, 1280, P::AnaglyphDubois, 1, 7}}, swapped);
    expectPlan(StereoOutputMode::Layered, 1280, 720, {}, swapped);
}

TEST(CompositionPlan, SideBySideHalvesOfAnOddWidthMeetWithoutAGap) {
    // Half of 1279 is 639.5, and the second viewport starts exactly where the first ends. Halving
    // in integers would give 639 twice and leave the last column undrawn.
    expectPlan(
        StereoOutputMode::SideBySide, 1279, 100,
        {{0, 639.5f, CompositionPipeline::Stereo, 0}, {639.5f, 639.5f, CompositionPipeline::Stereo, 1}});
}

} // namespace

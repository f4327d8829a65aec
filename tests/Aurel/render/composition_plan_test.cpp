#include "Aurel/gui/render/composition_plan.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace Aurel::Render;
using Aurel::StereoOutputMode;

struct Expected {
    float x, width;
    CompositionPipeline pipeline;
    bool pushes;
    int32_t layer;
};

void expectPlan(StereoOutputMode mode, uint32_t width, uint32_t height,
                const std::vector<Expected>& expected) {
    SCOPED_TRACE(uint32_t(mode));
    const CompositionPlan plan(mode, width, height);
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
        EXPECT_EQ(step.pushesArrayLayer, expected[i].pushes);
        if (expected[i].pushes) {
            EXPECT_EQ(step.arrayLayer, expected[i].layer);
        }
        EXPECT_EQ(step.vertexCount, 6u);
    }
}

TEST(CompositionPlan, EachOutputModeDrawsTheLayersWhereItSays) {
    const auto stereo = CompositionPipeline::Stereo;
    expectPlan(StereoOutputMode::SideBySide, 1280, 720,
               {{0, 640, stereo, true, 0}, {640, 640, stereo, true, 1}});
    expectPlan(StereoOutputMode::LeftEyeOnly, 1280, 720, {{0, 1280, stereo, true, 0}});
    expectPlan(StereoOutputMode::RightEyeOnly, 1280, 720, {{0, 1280, stereo, true, 1}});
    expectPlan(StereoOutputMode::Anaglyph, 1280, 720, {{0, 1280, CompositionPipeline::Anaglyph, false, 0}});
    expectPlan(StereoOutputMode::Layered, 1280, 720, {});
    EXPECT_TRUE(CompositionPlan(StereoOutputMode::Layered, 1280, 720).empty());
    EXPECT_TRUE(CompositionPlan(StereoOutputMode(7), 1280, 720).empty());
}

TEST(CompositionPlan, SideBySideHalvesOfAnOddWidthMeetWithoutAGap) {
    expectPlan(StereoOutputMode::SideBySide, 1279, 100,
               {{0, 639.5f, CompositionPipeline::Stereo, true, 0},
                {639.5f, 639.5f, CompositionPipeline::Stereo, true, 1}});
}

} // namespace

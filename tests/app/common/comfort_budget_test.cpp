// The comfort budget over depth ranges: with the disparity it allows, no point
// of the scene that either eye sees lies farther apart in the two eyes' images
// than the budget, measured through the eyes' own projections.
#include "common/comfort_budget.h"
#include "common/orbital_stereo_camera.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using all::Eye;

// What each program draws an eye with: the camera's eye view and projection,
// and in the Qt 3D program (no view shear) the lens's opposite shifts.
glm::mat4 drawnClipMatrix(const all::StereoCamera& camera, Eye eye) {
    const bool left = eye == Eye::Left;
    glm::mat4 lensShift(1.0f);
    if (!camera.viewShearEnabled)
        lensShift[2][0] = left ? camera.focusShift() : -camera.focusShift();
    return camera.projectionMatrix * lensShift * (left ? camera.leftViewMatrix : camera.rightViewMatrix);
}

// The right eye's image of `world` minus the left eye's, as a share of the
// view's width; nothing when neither eye sees it.
std::optional<float> measuredParallax(const all::StereoCamera& camera, glm::vec3 world) {
    float x[2];
    bool seen = false;
    for (const Eye eye : {Eye::Left, Eye::Right}) {
        const glm::vec4 clip = drawnClipMatrix(camera, eye) * glm::vec4(world, 1.0f);
        if (clip.w <= 0.0f)
            return std::nullopt;
        seen =
            seen || (std::abs(clip.x) <= clip.w && std::abs(clip.y) <= clip.w && std::abs(clip.z) <= clip.w);
        x[eye == Eye::Left ? 0 : 1] = clip.x / clip.w;
    }
    if (!seen)
        return std::nullopt;
    return (x[1] - x[0]) * 0.5f;
}

struct Case {
    const char* name;
    // The box, in the camera's frame: lateral half size and the depths of its near and far face.
    float halfSize;
    float nearDepth;
    float farDepth;
    float sideOffset = 0.0f;
    float aspectRatio = 1.6f;
    bool viewShear = true;
    // Whether the budget must bind on that side: the largest parallax reaches it.
    bool frontBinds = false;
    bool behindBinds = false;
};

// Camera at the origin looking along +Z (the identity frame), focus plane at 10.
const Case kCases[] = {
    {"straddling the focus plane", 2.0f, 6.0f, 30.0f, 0.0f, 1.6f, true, true, false},
    {"all behind the screen", 2.0f, 12.0f, 400.0f, 0.0f, 1.6f, true, false, true},
    {"all in front of the screen", 1.0f, 2.0f, 8.0f, 0.0f, 1.6f, true, true, false},
    {"close to the near plane", 0.5f, 0.3f, 12.0f, 0.0f, 1.6f, true, true, false},
    {"narrow view, projection shift", 2.0f, 5.0f, 50.0f, 0.0f, 0.5f, false, true, false},
    {"far behind, projection shift", 2.0f, 20.0f, 900.0f, 0.0f, 2.0f, false, false, true},
    // Much of the box is off to the side; only what is in view counts, yet
    // nothing of what is seen may exceed the budget.
    {"partly beside the view", 30.0f, 1.0f, 40.0f, 35.0f, 1.6f, true, false, false},
};

class ComfortBudgetTable : public testing::TestWithParam<Case> {};

TEST_P(ComfortBudgetTable, MeasuredParallaxStaysWithinTheBudget) {
    const Case& c = GetParam();
    all::StereoCamera camera;
    camera.aspectRatio = c.aspectRatio;
    camera.viewShearEnabled = c.viewShear;
    camera.eyeDisparity = 5.0f; // far more than any case allows
    camera.focusPlane = 10.0f;
    camera.updateProjectionMatrix();
    camera.updateViewMatrices();
    // Identity frame: the viewing direction is +Z.
    const all::SceneBox box{{c.sideOffset - c.halfSize, -c.halfSize, c.nearDepth},
                            {c.sideOffset + c.halfSize, c.halfSize, c.farDepth}};

    const all::ComfortBudget budget;
    camera.eyeDisparity = all::limitDisparity(camera, box, camera.eyeDisparity, budget);
    ASSERT_TRUE(std::isfinite(camera.eyeDisparity));
    ASSERT_GT(camera.eyeDisparity, 0.0f);
    ASSERT_LT(camera.eyeDisparity, 5.0f);
    camera.updateViewMatrices();
    if (c.sideOffset == 0.0f) {
        const std::optional<all::DepthRange> range = all::depthRangeInView(camera, box, camera.eyeDisparity);
        ASSERT_TRUE(range);
        EXPECT_NEAR(range->nearest, std::max(c.nearDepth, camera.nearPlane), 1e-3f);
        EXPECT_NEAR(range->farthest, std::min(c.farDepth, camera.farPlane), 1e-2f);
    }

    float front = 0.0f;
    float behind = 0.0f;
    constexpr int kSteps = 24;
    for (int i = 0; i <= kSteps; ++i)
        for (int j = 0; j <= kSteps; ++j)
            for (int k = 0; k <= kSteps; ++k) {
                const glm::vec3 t(float(i) / kSteps, float(j) / kSteps, float(k) / kSteps);
                const glm::vec3 p = box.minimum + (box.maximum - box.minimum) * t;
                if (const std::optional<float> parallax = measuredParallax(camera, p)) {
                    front = std::max(front, -*parallax);
                    behind = std::max(behind, *parallax);
                }
            }
    const float slack = 1e-4f;
    EXPECT_LE(front, budget.front + slack);
    EXPECT_LE(behind, budget.behind + slack);
    if (c.frontBinds) {
        EXPECT_NEAR(front, budget.front, 2e-4f) << "the limit should be no stricter than needed";
    }
    if (c.behindBinds) {
        EXPECT_NEAR(behind, budget.behind, 2e-4f) << "the limit should be no stricter than needed";
    }
}

INSTANTIATE_TEST_SUITE_P(DepthRanges, ComfortBudgetTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.name;
                             std::replace_if(
                                 name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
                             return name;
                         });

TEST(ComfortBudget, ABoxOutOfViewHasNoDepthRange) {
    all::StereoCamera camera;
    // Behind the camera, and far off to the side.
    EXPECT_FALSE(all::depthRangeInView(camera, {{-1, -1, -20}, {1, 1, -5}}, camera.eyeDisparity));
    EXPECT_FALSE(all::depthRangeInView(camera, {{500, -1, 5}, {502, 1, 6}}, camera.eyeDisparity));
    // Nothing seen, nothing to limit.
    EXPECT_EQ(all::limitDisparity(camera, {{500, -1, 5}, {502, 1, 6}}, 0.5f), 0.5f);
}

TEST(ComfortBudget, ADisparityWithinTheBudgetStaysAsAsked) {
    all::StereoCamera camera;
    const all::SceneBox box{{-1, -1, 9}, {1, 1, 11}};
    EXPECT_EQ(all::limitDisparity(camera, box, 0.06f), 0.06f);
}

TEST(ComfortBudget, ParallaxOfAPointMatchesTheEyesProjections) {
    all::StereoCamera camera;
    camera.eyeDisparity = 0.3f;
    camera.focusPlane = 8.0f;
    camera.aspectRatio = 1.5f;
    camera.updateProjectionMatrix();
    camera.updateViewMatrices();
    for (const float depth : {2.0f, 8.0f, 30.0f}) {
        SCOPED_TRACE(depth);
        const std::optional<float> measured = measuredParallax(camera, {0.2f, -0.1f, depth});
        ASSERT_TRUE(measured);
        EXPECT_NEAR(all::screenParallax(camera, camera.eyeDisparity, depth), *measured, 1e-5f);
    }
    EXPECT_NEAR(all::screenParallax(camera, camera.eyeDisparity, 8.0f), 0.0f, 1e-7f);
}

} // namespace

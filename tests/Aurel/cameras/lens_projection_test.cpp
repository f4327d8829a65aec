/*
 * Checks the matrix that lensProjection builds, for both kinds of projection. Known parameters go
 * in and single elements come out, compared with values worked out by hand; the depth test instead
 * pushes points through the matrix and divides by w. Matrices are read as m[column][row], so
 * m[3][2] is the depth offset and m[2][3] the term that makes w grow with distance.
 */
#include "Aurel/cameras/clip_depth.h"
#include "Aurel/cameras/lens_projection.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace Aurel;

namespace {

// The lens's defaults: 25 degrees, aspect 1, extents +-0.5, planes 0.1 and 1000.
glm::mat4 defaults(bool orthographic) {
    return lensProjection(25.0f, 1.0f, -0.5f, 0.5f, -0.5f, 0.5f, 0.1f, 1000.0f, orthographic);
}

// Elements left out of the list are expected to be 0, so a stray value anywhere in the matrix
// fails too. The tolerance is 1e-6 up to magnitude 1 and grows with the expected value beyond
// that.
void expectOnly(const glm::mat4& m, std::initializer_list<std::pair<std::pair<int, int>, float>> elements) {
    glm::mat4 expected(0.0f);
    for (const auto& [at, value] : elements)
        expected[at.first][at.second] = value;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(m[c][r], expected[c][r], 1e-6f * std::max(1.0f, std::abs(expected[c][r])))
                << "column " << c << ", row " << r;
}

} // namespace

TEST(LensProjection, DefaultPerspective) {
    // Half of the 25 degree field of view, in radians: the scale is 1 / tan of the half angle.
    const float t = std::tan(12.5f * 0.017453292f);
    expectOnly(defaults(false), {{{0, 0}, 1.0f / t},
                                 {{1, 1}, 1.0f / t},
                                 {{2, 2}, 0.1f / 999.9f},
                                 {{2, 3}, -1.0f},
                                 {{3, 2}, 100.0f / 999.9f}});
}

TEST(LensProjection, DefaultOrthographicInvertsTheVerticalAxis) {
    expectOnly(defaults(true), {{{0, 0}, 2.0f},
                                {{1, 1}, -2.0f},
                                {{2, 2}, 1.0f / 999.9f},
                                {{3, 0}, 0.0f},
                                {{3, 1}, 0.0f},
                                {{3, 2}, 1000.0f / 999.9f},
                                {{3, 3}, 1.0f}});
}

TEST(LensProjection, OffCentreOrthographic) {
    // Worked by hand: x scale 2 / (3 - 1) = 1, x offset -(3 + 1) / (3 - 1) = -2, y scale -2 / (6 -
    // 2) = -0.5, y offset (6 + 2) / (6 - 2) = 2, depth offset 3 / (3 - 1) = 1.5.
    const glm::mat4 m = lensProjection(0, 0, 1, 3, 2, 6, 1, 3, true);
    EXPECT_FLOAT_EQ(m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(m[1][1], -0.5f);
    EXPECT_FLOAT_EQ(m[3][0], -2.0f);
    EXPECT_FLOAT_EQ(m[3][1], 2.0f);
    EXPECT_FLOAT_EQ(m[3][2], 1.5f);
}

// Vulkan clips depth outside 0..1: the near plane lands on 1, the far plane on
// 0, and what lies between them inside, nearer points deeper, for both kinds.
TEST(LensProjection, DepthRunsFromOneAtTheNearPlaneToZeroAtTheFarPlane) {
    for (bool orthographic : {false, true}) {
        SCOPED_TRACE(orthographic);
        const glm::mat4 m = lensProjection(45.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 0.5f, 200.0f, orthographic);
        const auto depth = [&](float distance) {
            // The view looks down -z, so a distance ahead is a negative z. In the perspective case
            // w equals that distance; in the orthographic case it stays 1 and the division changes
            // nothing.
            const glm::vec4 clip = m * glm::vec4(0.0f, 0.0f, -distance, 1.0f);
            return clip.z / clip.w;
        };
        EXPECT_NEAR(depth(0.5f), kNearClipDepth, 1e-6f);
        EXPECT_NEAR(depth(200.0f), kFarClipDepth, 1e-6f);
        EXPECT_GT(depth(0.51f), 0.0f);
        EXPECT_LT(depth(0.51f), 1.0f);
        EXPECT_GT(depth(1.0f), depth(2.0f));
        EXPECT_GT(depth(0.49f), 1.0f) << "before the near plane: clipped";
        EXPECT_LT(depth(201.0f), 0.0f) << "beyond the far plane: clipped";
    }
}

TEST(LensProjection, PerspectiveOfTheViewer) {
    const glm::mat4 m = lensProjection(45.0f, 1.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.1f, 100.0f, false);
    EXPECT_NEAR(m[1][1], 1.0f / std::tan(22.5f * 0.017453292f), 1e-6f);
    EXPECT_NEAR(m[0][0], m[1][1] / 1.5f, 1e-6f);
}

TEST(LensProjection, EqualPlanesAreNotGuarded) {
    // Near and far are both 1, so the depth scale near / (far - near) becomes 1 / 0, which is
    // infinite in floating point.
    const glm::mat4 m = lensProjection(45.0f, 1.0f, -0.5f, 0.5f, -0.5f, 0.5f, 1.0f, 1.0f, false);
    EXPECT_TRUE(std::isinf(m[2][2]));
}

/*
 * Pins down `intersectSegmentTriangle` as a one-sided test of the finite segment p to q against
 * one triangle. A table of cases runs through a single parameterised body, which checks whether
 * there is a hit, its fraction t along the segment, and its barycentric weights. Separate tests
 * feed corners on one line, overflowing products and NaN, where the answer has to be no hit.
 */
#include "Aurel/spatial/picking/segment_triangle_intersection.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>

using namespace Aurel;

namespace {

// Counter-clockwise seen from +z.
const glm::vec3 A{0, 0, 0};
const glm::vec3 B{4, 0, 0};
const glm::vec3 C{0, 4, 0};

struct Case {
    const char* name;
    glm::vec3 p, q;
    bool reversed; // test (C, B, A), the clockwise winding seen from +z
    // Empty means a miss is expected; the barycentric weights are then not looked at.
    std::optional<float> t;
    // Weights follow the order in which the corners are passed, so a reversed case lists C first:
    // (1, 1) is {0.25, 0.25, 0.5} there, not {0.5, 0.25, 0.25}.
    glm::vec3 barycentric{0.0f};
};

class SegmentTriangle : public testing::TestWithParam<Case> {};

} // namespace

TEST_P(SegmentTriangle, Table) {
    const Case& c = GetParam();
    const auto hit = c.reversed ? intersectSegmentTriangle(c.p, c.q, C, B, A)
                                : intersectSegmentTriangle(c.p, c.q, A, B, C);
    // Has to be an ASSERT: going on after a mismatch would dereference an empty optional below.
    ASSERT_EQ(hit.has_value(), c.t.has_value());
    if (!hit)
        return;
    EXPECT_FLOAT_EQ(hit->t, *c.t);
    EXPECT_NEAR(hit->barycentric.x, c.barycentric.x, 1e-6f);
    EXPECT_NEAR(hit->barycentric.y, c.barycentric.y, 1e-6f);
    EXPECT_NEAR(hit->barycentric.z, c.barycentric.z, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentTriangle,
    testing::Values(
        // (1, 1) = 0.5 A + 0.25 B + 0.25 C, a quarter of the way down.
        Case{"Inside", {1, 1, 2}, {1, 1, -6}, false, 0.25f, {0.5f, 0.25f, 0.25f}},
        Case{"OnAnEdge", {2, 0, 1}, {2, 0, -1}, false, 0.5f, {0.5f, 0.5f, 0.0f}},
        Case{"OnAVertex", {0, 4, 1}, {0, 4, -1}, false, 0.5f, {0.0f, 0.0f, 1.0f}},
        Case{"JustOutside", {2.01f, 2, 1}, {2.01f, 2, -1}, false, std::nullopt},
        Case{"Parallel", {1, 1, 1}, {5, 1, 1}, false, std::nullopt},
        Case{"InThePlane", {-1, 1, 0}, {5, 1, 0}, false, std::nullopt},
        Case{"BehindTheOrigin", {1, 1, -1}, {1, 1, -3}, false, std::nullopt},
        Case{"BeyondTheLength", {1, 1, 3}, {1, 1, 1}, false, std::nullopt},
        Case{"EndingOnThePlane", {1, 1, 2}, {1, 1, 0}, false, 1.0f, {0.5f, 0.25f, 0.25f}},
        Case{"FromTheClockwiseSide", {1, 1, -2}, {1, 1, 2}, false, std::nullopt},
        Case{"ClockwiseCulled", {1, 1, 2}, {1, 1, -2}, true, std::nullopt},
        Case{"ClockwiseReversedHits", {1, 1, -2}, {1, 1, 2}, true, 0.5f, {0.25f, 0.25f, 0.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SegmentTriangle, CollinearCornersNeverHit) {
    // The segment passes exactly through the middle corner (1, 0, 0), so only the triangle's zero
    // area rules out a hit.
    EXPECT_FALSE(intersectSegmentTriangle({1, 0, 1}, {1, 0, -1}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}));
}

// The fuzz target found segments and triangles large enough for the test's
// products to overflow: no hit then, rather than one at a NaN distance.
TEST(SegmentTriangle, OverflowingProductsNeverHit) {
    // Fits in a float itself, but its square, 1e40, is beyond the largest float and becomes
    // infinity.
    const float huge = 1e20f;
    EXPECT_FALSE(intersectSegmentTriangle({huge, huge, huge}, {-huge, -huge, -huge}, {0, 0, 0}, {huge, 0, 0},
                                          {0, huge, 0}));
}

TEST(SegmentTriangle, NaNNeverHits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One NaN coordinate is enough, first in a corner and then in the segment's start.
    EXPECT_FALSE(intersectSegmentTriangle({1, 1, 2}, {1, 1, -2}, A, B, {nan, 4, 0}));
    EXPECT_FALSE(intersectSegmentTriangle({nan, 1, 2}, {1, 1, -2}, A, B, C));
}

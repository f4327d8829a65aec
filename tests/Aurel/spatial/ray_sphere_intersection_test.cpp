/*
 * Casts rays at a sphere of radius 2 about the origin and checks the hit that is reported as well
 * as the rays that must report none. Only geometry goes in, so the entity and volume of a hit stay
 * null.
 */
#include "Aurel/spatial/ray_sphere_intersection.h"

#include <gtest/gtest.h>
#include <limits>

using namespace Aurel;

TEST(RaySphere, HitsTheNearSurface) {
    const auto hit = intersectRaySphere({{0, 0, 10}, {0, 0, -1}, 100}, {{0, 0, 0}, 2});
    ASSERT_TRUE(hit);
    EXPECT_FLOAT_EQ(hit->distance, 8.0f);
    EXPECT_EQ(hit->worldIntersection, glm::vec3(0, 0, 2));
    EXPECT_EQ(hit->entity, nullptr);
    EXPECT_EQ(hit->volume, nullptr);
}

TEST(RaySphere, RayStartingInsideHitsAtItsOrigin) {
    const Ray ray{{0.5f, 0.25f, 0}, {1, 0, 0}, 0.1f};
    const auto hit = intersectRaySphere(ray, {{0, 0, 0}, 2});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->distance, 0.0f);
    EXPECT_EQ(hit->worldIntersection, ray.origin);
}

struct Miss {
    const char* name;
    Ray ray;
};

class RaySphereMiss : public testing::TestWithParam<Miss> {};

TEST_P(RaySphereMiss, HasNoHit) {
    EXPECT_FALSE(intersectRaySphere(GetParam().ray, {{0, 0, 0}, 2}));
}

// From z = 10 the near surface is 8 away, so a length of 7.9 ends just short of it, and a ray
// along x = 3 passes outside the radius of 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, RaySphereMiss,
    testing::Values(Miss{"PointingAway", {{0, 0, 10}, {0, 0, 1}, 100}},
                    Miss{"PassingBeside", {{3, 0, 10}, {0, 0, -1}, 100}},
                    Miss{"TooShort", {{0, 0, 10}, {0, 0, -1}, 7.9f}},
                    Miss{"NaNDirection",
                         {{0, 0, 10}, {std::numeric_limits<float>::quiet_NaN(), 0, -1}, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

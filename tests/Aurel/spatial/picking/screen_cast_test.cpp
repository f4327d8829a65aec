#include "Aurel/cameras/lens_projection.h"
#include "Aurel/spatial/picking/screen_cast.h"
#include "Aurel/spatial/picking/triangle_ray_hits.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using namespace Aurel;

namespace {

// A camera at z = 10 looking down -z, near plane 1, far plane 101, drawing
// into a 200 x 100 viewport that starts at (20, 10) in the window.
const glm::vec4 kViewport{20, 10, 200, 100};
const glm::mat4 kView = glm::lookAt(glm::vec3(0, 0, 10), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
const glm::mat4 kProjection =
    Aurel::lensProjection(60.0f, 2.0f, -0.5f, 0.5f, -0.5f, 0.5f, 1.0f, 101.0f, false);

} // namespace

TEST(ScreenCast, CentreOfTheViewportLooksStraightAhead) {
    const auto ray = screenCastRay({120, 60}, kViewport, kView, kProjection);
    ASSERT_TRUE(ray);
    EXPECT_NEAR(ray->origin.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ray->origin.y, 0.0f, 1e-4f);
    EXPECT_NEAR(ray->origin.z, 9.0f, 1e-4f);
    EXPECT_NEAR(ray->direction.z, -1.0f, 1e-6f);
    EXPECT_NEAR(ray->length, 100.0f, 1e-2f);

    // A triangle around the origin is met 9 units down the 100-unit ray.
    const CachedTriangle triangle{{0, 1, 2}, {glm::vec3(-1, -1, 0), glm::vec3(1, -1, 0), glm::vec3(0, 1, 0)}};
    std::vector<TriangleRayHit> hits;
    scanTriangleRayHits(*ray, std::span(&triangle, 1), hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].distance, 0.09f, 1e-5f);
    EXPECT_NEAR(hits[0].localPoint.z, 0.0f, 1e-5f);
}

TEST(ScreenCast, WindowYRunsDownwards) {
    // The top edge of the viewport (small window y) looks up, the left edge left.
    const auto ray = screenCastRay({21, 11}, kViewport, kView, kProjection);
    ASSERT_TRUE(ray);
    EXPECT_LT(ray->direction.x, 0.0f);
    EXPECT_GT(ray->direction.y, 0.0f);
    // Half the vertical field of view, nearly: the pixel is one unit inside the corner.
    EXPECT_NEAR(ray->direction.y / -ray->direction.z, std::tan(glm::radians(30.0f)) * 49.0f / 50.0f, 1e-4f);
}

TEST(ScreenCast, PointsOnOrOutsideTheBorderCastNothing) {
    for (const glm::vec2 point : {glm::vec2(20, 60), glm::vec2(220, 60), glm::vec2(120, 10),
                                  glm::vec2(120, 110), glm::vec2(19, 60), glm::vec2(120, 111)})
        EXPECT_FALSE(screenCastRay(point, kViewport, kView, kProjection)) << point.x << ", " << point.y;
}

TEST(ScreenCast, ASingularCameraCastsNothing) {
    EXPECT_FALSE(screenCastRay({120, 60}, kViewport, kView, glm::mat4(0.0f)));
}

#include "Aurel/render/camera_data.h"
#include "Aurel/render/frustum.h"
#include "Aurel/cameras/lens_projection.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace {

using namespace Aurel::Render;

// Two eyes far apart, looking down −z with a narrow lens, so that an object
// can lie in one eye's frustum only.
StereoCameraData wideStereoPair() {
    CameraInputs in{.viewDirection = {0, 0, -1},
                    .up = {0, 1, 0},
                    .lensProjection =
                        Aurel::lensProjection(20.0f, 1.0f, -0.5f, 0.5f, -0.5f, 0.5f, 0.1f, 100.0f, false),
                    .nearPlane = 0.1f,
                    .farPlane = 100.0f};
    StereoCameraData views;
    in.view = glm::lookAt(glm::vec3(-5, 0, 0), glm::vec3(-5, 0, -1), glm::vec3(0, 1, 0));
    views[0] = makeCameraData(in, Aurel::RenderTarget::None, 100, 100);
    in.view = glm::lookAt(glm::vec3(5, 0, 0), glm::vec3(5, 0, -1), glm::vec3(0, 1, 0));
    views[1] = makeCameraData(in, Aurel::RenderTarget::None, 100, 100);
    return views;
}

TEST(FrustumCulling, AnObjectOutsideViewZerosFrustumIsCulledEvenIfTheOtherEyeSeesIt) {
    const StereoCameraData views = wideStereoPair();
    const Aurel::BoundingSphere unitSphere{{0, 0, 0}, 1.0f};
    // In front of the right eye only.
    const glm::mat4 rightOnly = glm::translate(glm::mat4(1.0f), {5, 0, -10});
    EXPECT_TRUE(isOutsideFrustum(views[0].frustumPlanes, unitSphere, rightOnly));
    EXPECT_FALSE(isOutsideFrustum(views[1].frustumPlanes, unitSphere, rightOnly));
    // In front of the left eye.
    const glm::mat4 leftOnly = glm::translate(glm::mat4(1.0f), {-5, 0, -10});
    EXPECT_FALSE(isOutsideFrustum(views[0].frustumPlanes, unitSphere, leftOnly));
}

TEST(FrustumCulling, TheWorldSphereGrowsWithTheLargestScale) {
    const StereoCameraData views = wideStereoPair();
    // 4 to the right of the left eye's axis at distance 10 lies outside its
    // 20-degree frustum (half-width about 1.76 there); stretched along x by 3,
    // the unit sphere reaches back in.
    const glm::mat4 beside = glm::translate(glm::mat4(1.0f), {-1, 0, -10});
    const Aurel::BoundingSphere unitSphere{{0, 0, 0}, 1.0f};
    EXPECT_TRUE(isOutsideFrustum(views[0].frustumPlanes, unitSphere, beside));
    EXPECT_FALSE(isOutsideFrustum(views[0].frustumPlanes, unitSphere, glm::scale(beside, {3, 1, 1})));
    // A local centre off the origin is carried along.
    EXPECT_FALSE(isOutsideFrustum(views[0].frustumPlanes, {{-4, 0, 0}, 1.0f}, beside));
}

} // namespace

/*
 * Checks the matrices, vectors and frustum planes that the renderer derives from a camera. The
 * first tests take the presentation rotation and the viewport matrix on their own; the next ones
 * pass hand-made inputs to `makeCameraData` and check products, inverses and culling; the last
 * goes through a `StereoCamera` and its lens to see which eye lands in which view. Exact
 * comparison is used where the same product is formed again, and `expectNear` where rounding
 * differs.
 */
#include "Aurel/cameras/camera_lens.h"
#include "Aurel/render/camera_data.h"
#include "Aurel/cameras/lens_projection.h"
#include "Aurel/cameras/stereo_camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace {

using namespace Aurel::Render;
using Aurel::RenderTarget;

// Compares component by component, so a failure names the one that is off.
void expectNear(const glm::vec4& actual, const glm::vec4& expected, float tolerance = 1e-4f) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

TEST(CameraData, PresentationRotationTurnsClipSpaceAboutMinusZ) {
    // A quarter turn about −z is clockwise seen down the view axis: +x goes to −y.
    const std::vector<std::pair<RenderTarget::Rotation, glm::vec4>> cases = {
        {RenderTarget::None, {1, 0, 0.5f, 1}},
        {RenderTarget::Rotate90, {0, -1, 0.5f, 1}},
        {RenderTarget::Rotate180, {-1, 0, 0.5f, 1}},
        {RenderTarget::Rotate270, {0, 1, 0.5f, 1}},
    };
    for (const auto& [rotation, expected] : cases) {
        SCOPED_TRACE(uint32_t(rotation));
        // The test point lies on +x, with depth 0.5 and w 1, which the rotation must leave alone.
        expectNear(presentationRotation(rotation) * glm::vec4(1, 0, 0.5f, 1), expected);
    }
}

TEST(CameraData, ViewportMatrixMapsClipSpaceToPixelsFromTheBottomEdge) {
    // x and y go from -1..1 to 0..width and 0..height, with y = -1 at row 0. Depth 1 becomes (100
    // - 0.1) / 2 = 49.95, while depth 0 stays 0.
    const glm::mat4 m = viewportMatrix(800, 600, 0.1f, 100.0f);
    expectNear(m * glm::vec4(-1, -1, 0, 1), {0, 0, 0, 1});
    expectNear(m * glm::vec4(1, 1, 0, 1), {800, 600, 0, 1});
    expectNear(m * glm::vec4(0, 0, 1, 1), {400, 300, 49.95f, 1});
}

TEST(CameraData, FrustumPlanesKeepWhatTheProjectionShows) {
    // The camera stands at z = 5 and looks towards -z, so the near plane lies at z = 4.9 and the
    // far plane at z = -95.
    const glm::mat4 view = glm::lookAt(glm::vec3(0, 0, 5), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
    const glm::mat4 projection =
        Aurel::lensProjection(45.0f, 1.0f, -0.5f, 0.5f, -0.5f, 0.5f, 0.1f, 100.0f, false);
    const CameraData data = makeCameraData({.position = {0, 0, 5},
                                            .viewDirection = {0, 0, -1},
                                            .up = {0, 1, 0},
                                            .view = view,
                                            .lensProjection = projection,
                                            .nearPlane = 0.1f,
                                            .farPlane = 100.0f},
                                           RenderTarget::None, 640, 480);
    // Unit normals make a plane's dot product a true distance, which culling can compare with a
    // sphere's radius. For the near plane that is 4.9 - z, positive on the visible side.
    for (const glm::vec4& plane : data.frustumPlanes)
        EXPECT_NEAR(glm::length(glm::vec3(plane)), 1.0f, 1e-5f);
    // The near plane faces the camera's view direction, 0.1 in front of it.
    expectNear(data.frustumPlanes[4], {0, 0, -1, 4.9f});
    // The origin lies 5 in front of the camera: inside all six.
    EXPECT_FALSE(isOutsideFrustum(data.frustumPlanes, {{0, 0, 0}, 0.0f}));
    // Behind the camera, beyond the far plane, far off to the side.
    EXPECT_TRUE(isOutsideFrustum(data.frustumPlanes, {{0, 0, 10}, 1.0f}));
    // About 105 past the far plane, much more than the radius of 1.
    EXPECT_TRUE(isOutsideFrustum(data.frustumPlanes, {{0, 0, -200}, 1.0f}));
    // With an opening angle of 45 degrees the side plane is 50 * cos 22.5° - 5 * sin 22.5°, about
    // 44.3, away from this centre. Radius 1 does not bridge that, radius 49 below does.
    EXPECT_TRUE(isOutsideFrustum(data.frustumPlanes, {{50, 0, 0}, 1.0f}));
    // A sphere that reaches over the side plane is kept.
    EXPECT_FALSE(isOutsideFrustum(data.frustumPlanes, {{50, 0, 0}, 49.0f}));

    // Points carry w = 1 and directions w = 0, so a translation moves the first and leaves the
    // second alone.
    EXPECT_EQ(data.position, glm::vec4(0, 0, 5, 1));
    EXPECT_EQ(data.viewDirection, glm::vec4(0, 0, -1, 0));
    EXPECT_EQ(data.up, glm::vec4(0, 1, 0, 0));
    // Position plus view direction: 5 - 1 = 4 on z.
    EXPECT_EQ(data.center, glm::vec3(0, 0, 4));
    EXPECT_EQ(data.viewProjection, projection * view);
    // Multiplying by the inverse has to give the point back, within the tolerance, since inverting
    // in floats rounds.
    expectNear(data.inverseViewProjection * data.viewProjection * glm::vec4(1, 2, 3, 1), {1, 2, 3, 1});
    EXPECT_EQ(data.viewport, viewportMatrix(640, 480, 0.1f, 100.0f));
}

TEST(CameraData, RotationIsPartOfTheProjection) {
    const glm::mat4 projection =
        Aurel::lensProjection(45.0f, 1.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.1f, 100.0f, false);
    const CameraData data =
        makeCameraData({.lensProjection = projection, .nearPlane = 0.1f, .farPlane = 100.0f},
                       RenderTarget::Rotate90, 600, 800);
    // The rotation stands on the left, so it acts on clip space after the lens projection. The
    // inverse checked next must undo both together.
    EXPECT_EQ(data.projection, presentationRotation(RenderTarget::Rotate90) * projection);
    expectNear(data.inverseProjection * data.projection * glm::vec4(1, 2, -3, 1), {1, 2, -3, 1});
}

TEST(CameraData, ViewZeroIsTheLeftEyeAndViewOneTheRightEye) {
    Aurel::StereoCamera camera;
    camera.position.set({1, 2, 3});
    camera.viewDirection.set({0, 0, -1});
    camera.upVector.set({0, 1, 0});
    // Opposite shifts along x, so swapped eyes would be noticed.
    const glm::mat4 left = glm::translate(glm::mat4(1.0f), {0.1f, 0, 0});
    const glm::mat4 right = glm::translate(glm::mat4(1.0f), {-0.1f, 0, 0});
    camera.leftEyeViewMatrix.set(left);
    camera.rightEyeViewMatrix.set(right);
    // The cast does no check at run time; the assertion after it rules out null, not another kind
    // of lens.
    auto* lens = static_cast<Aurel::CameraLens*>(camera.lens());
    ASSERT_TRUE(lens);
    lens->setPerspectiveProjection(45.0f, 2.0f, 0.5f, 50.0f);

    const StereoCameraData views = stereoCameraData(camera, RenderTarget::None, 1024, 512);
    EXPECT_EQ(views[0].view, left);
    EXPECT_EQ(views[1].view, right);
    for (const CameraData& view : views) {
        EXPECT_EQ(view.position, glm::vec4(1, 2, 3, 1));
        // Both views share the camera's own position and centre, here (1, 2, 3) + (0, 0, -1); the
        // eyes differ through their view matrices alone.
        EXPECT_EQ(view.center, glm::vec3(1, 2, 2));
        EXPECT_EQ(view.projection, lens->projectionMatrix.get());
        EXPECT_EQ(view.viewport, viewportMatrix(1024, 512, 0.5f, 50.0f));
    }
    EXPECT_EQ(views[0].viewProjection, lens->projectionMatrix.get() * left);
    EXPECT_EQ(views[1].viewProjection, lens->projectionMatrix.get() * right);
}

} // namespace

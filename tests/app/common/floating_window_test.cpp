// The floating window's band: the crossed parallax of a point, worked by hand
// for a camera whose eyes are 0.5 apart and converge at 10 with a vertical
// field of 45 degrees over a square view. At the focus plane the view is
// 2 * 10 * tan(22.5 degrees) = 8.28427 wide; a point at depth z on the axis
// has a parallax of 0.5 * (10 / z - 1) there.
#include "common/floating_window.h"
#include "common/stereo_camera.h"

#include <glm/matrix.hpp>
#include <gtest/gtest.h>

namespace {

void setUpHandWorkedCamera(all::StereoCamera& camera) {
    camera.fieldOfView = 45.0f;
    camera.aspectRatio = 1.0f;
    camera.eyeDisparity = 0.5f;
    camera.focusPlane = 10.0f;
    camera.viewShearEnabled = true;
    camera.updateProjectionMatrix();
    camera.updateViewMatrices();
}

// The point `depth` in front of the camera on its axis, `side` to its right.
glm::vec3 ahead(const all::StereoCamera& camera, float depth, float side = 0.0f) {
    return glm::vec3(glm::inverse(camera.centerViewMatrix) * glm::vec4(side, 0.0f, -depth, 1.0f));
}

TEST(FloatingWindow, TheBandIsTheCrossedParallaxOfWhatStandsInFront) {
    all::StereoCamera camera;
    setUpHandWorkedCamera(camera);
    const glm::mat4 left = camera.projectionMatrix * camera.leftViewMatrix;
    const glm::mat4 right = camera.projectionMatrix * camera.rightViewMatrix;
    const struct {
        float depth, side, share;
    } cases[] = {
        {5.0f, 0.0f, 0.5f / 8.28427f},            // 0.5 * (2 - 1)
        {2.5f, 0.0f, 1.5f / 8.28427f},            // 0.5 * (4 - 1)
        {5.0f, -1.5f, 0.5f / 8.28427f},           // off the axis, the same depth
        {10.0f, 0.0f, 0.0f},                      // on the screen plane
        {20.0f, 0.0f, 0.0f},                      // behind it: no band
        {-5.0f, 0.0f, 0.0f},                      // behind the eyes
        {0.5f, 0.0f, kFloatingWindowMaximumBand}, // 0.5 * 19 / 8.28: no more than half the image
    };
    for (const auto& c : cases)
        EXPECT_NEAR(crossedParallaxShare(left, right, ahead(camera, c.depth, c.side)), c.share, 1e-4f)
            << "depth " << c.depth << ", side " << c.side;
}

} // namespace

#include "Aurel/cameras/stereo_view_matrices.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using namespace Aurel;

namespace {

// A camera at z = 5 looking down -z, y up: cross(view, up) is +x.
const CameraFrame kFrame{{0, 0, 5}, {0, 0, -1}, {0, 1, 0}};

glm::vec3 apply(const glm::mat4& m, const glm::vec3& p) {
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

void expectMatrixNear(const glm::mat4& a, const glm::mat4& b) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(a[c][r], b[c][r], 1e-6f) << "column " << c << ", row " << r;
}

} // namespace

TEST(StereoViewMatrices, KnownValues) {
    const StereoViewMatrices m = stereoViewMatrices(kFrame, 0.1f, 2.0f, true);
    // View index 0 stands at +x: its view moves the world by -0.05 in x, then
    // shears by -0.1 * 0.5 / 2 per unit of depth.
    glm::mat4 left = glm::translate(glm::mat4(1.0f), {-0.05f, 0, -5});
    glm::mat4 shear(1.0f);
    shear[2][0] = -0.025f;
    expectMatrixNear(m.leftEye, shear * left);
    glm::mat4 right = glm::translate(glm::mat4(1.0f), {0.05f, 0, -5});
    shear[2][0] = 0.025f;
    expectMatrixNear(m.rightEye, shear * right);
    expectMatrixNear(m.center, glm::translate(glm::mat4(1.0f), {0, 0, -5}));
}

TEST(StereoViewMatrices, ConvergencePlaneHasNoParallax) {
    const StereoViewMatrices m = stereoViewMatrices(kFrame, 0.3f, 4.0f, true);
    // A point on the central axis 4 units ahead: x = 0 in both eyes.
    EXPECT_NEAR(apply(m.leftEye, {0, 0, 1}).x, 0.0f, 1e-6f);
    EXPECT_NEAR(apply(m.rightEye, {0, 0, 1}).x, 0.0f, 1e-6f);
    // A nearer point appears shifted away from each eye's side: view index 0
    // stands at +x and sees it at -x.
    EXPECT_LT(apply(m.leftEye, {0, 0, 3}).x, 0.0f);
    EXPECT_GT(apply(m.rightEye, {0, 0, 3}).x, 0.0f);
}

TEST(StereoViewMatrices, WithoutShearTheEyesAreParallel) {
    for (const float distance : {0.5f, 2.0f, 100.0f}) {
        const StereoViewMatrices m = stereoViewMatrices(kFrame, 0.2f, distance, false);
        expectMatrixNear(m.leftEye, glm::translate(glm::mat4(1.0f), {-0.1f, 0, -5}));
        expectMatrixNear(m.rightEye, glm::translate(glm::mat4(1.0f), {0.1f, 0, -5}));
    }
}

TEST(StereoViewMatrices, ZeroInterocularDistanceGivesTheCentreView) {
    const StereoViewMatrices m = stereoViewMatrices(kFrame, 0.0f, 2.0f, true);
    expectMatrixNear(m.leftEye, m.center);
    expectMatrixNear(m.rightEye, m.center);
}

TEST(StereoViewMatrices, DisparityAndFocusChangeOnlyTheEyes) {
    const StereoViewMatrices base = stereoViewMatrices(kFrame, 0.1f, 2.0f, true);
    for (const StereoViewMatrices& changed :
         {stereoViewMatrices(kFrame, 0.2f, 2.0f, true), stereoViewMatrices(kFrame, 0.1f, 3.0f, true)}) {
        EXPECT_NE(changed.leftEye, base.leftEye);
        EXPECT_NE(changed.rightEye, base.rightEye);
        EXPECT_EQ(changed.center, base.center);
    }
}

TEST(CameraFrame, ReadsTheWorldMatrix) {
    const glm::mat4 world =
        glm::rotate(glm::translate(glm::mat4(1.0f), {1, 2, 3}), float(M_PI / 2), glm::vec3(0, 1, 0));
    const CameraFrame frame = cameraFrame(world, glm::mat4(1.0f));
    EXPECT_EQ(frame.position, glm::vec3(1, 2, 3));
    // A quarter turn about +y turns local -z into -x.
    EXPECT_NEAR(frame.viewDirection.x, -1.0f, 1e-6f);
    EXPECT_NEAR(frame.viewDirection.z, 0.0f, 1e-6f);
    EXPECT_NEAR(frame.upVector.y, 1.0f, 1e-6f);
}

TEST(CameraFrame, AnIdentityWorldMatrixDefersToTheLocalMatrix) {
    const CameraFrame frame = cameraFrame(glm::mat4(1.0f), glm::translate(glm::mat4(1.0f), {1, 2, 3}));
    EXPECT_EQ(frame.position, glm::vec3(1, 2, 3));
    EXPECT_EQ(frame.viewDirection, glm::vec3(0, 0, -1));
    EXPECT_EQ(frame.upVector, glm::vec3(0, 1, 0));
}

/*
 * Checks how a stereo camera turns its public fields into three view matrices and one projection
 * matrix. Most tests build a default camera, write fields, call updateViewMatrices or
 * updateProjectionMatrix, and then compare matrix rows, recovered eye positions or transformed
 * points with worked values. The transform's columns hold left, up, viewing direction and
 * position, while eye space looks along negative z. Signal spies check when changes are announced.
 */
#include "common/stereo_camera.h"

#include <QSignalSpy>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_access.hpp>
#include <gtest/gtest.h>

namespace {

constexpr float kTolerance = 1e-5f;

// GLM stores matrices by column, so the row is gathered across the four columns; for a view matrix
// its last component is the translation.
void expectRow(const glm::mat4& m, int row, glm::vec4 expected, float tolerance = kTolerance) {
    const glm::vec4 actual = glm::row(m, row);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << "row " << row << ", column " << c;
}

void expectMatrixNear(const glm::mat4& a, const glm::mat4& b, float tolerance = kTolerance) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(a[c][r], b[c][r], tolerance) << "row " << r << ", column " << c;
}

// Eye position in world space, recovered from a (possibly sheared) view matrix:
// the shear leaves the eye point at the eye-space origin.
glm::vec3 eyePosition(const glm::mat4& view) {
    // The inverse maps eye space back to the world, so its fourth column is where the eye-space
    // origin lands. The matrix must be affine, as there is no divide by w.
    return glm::vec3(glm::inverse(view)[3]);
}

TEST(StereoCameraTest, DefaultEyesSitAlongMinusXAndLookAlongPlusZ) {
    all::StereoCamera camera;
    const glm::vec3 left = eyePosition(camera.leftViewMatrix);
    const glm::vec3 right = eyePosition(camera.rightViewMatrix);
    // The default eyes stand 0.06 apart, half on each side. Looking along +Z with +Y up, left is
    // +X, hence the positive sign.
    EXPECT_NEAR(left.x, 0.03f, kTolerance);
    EXPECT_NEAR(right.x, -0.03f, kTolerance);
    EXPECT_NEAR(left.y, 0.0f, kTolerance);
    EXPECT_NEAR(left.z, 0.0f, kTolerance);

    // A point straight ahead along +Z lies in front of each eye (negative eye-space z).
    const glm::vec4 ahead = camera.centerViewMatrix * glm::vec4(0, 0, 5, 1);
    EXPECT_NEAR(ahead.z, -5.0f, kTolerance);
    EXPECT_NEAR(ahead.x, 0.0f, kTolerance);
}

TEST(StereoCameraTest, LeftViewMatrixRowsWithAndWithoutShear) {
    all::StereoCamera camera;
    camera.viewShearEnabled = false;
    camera.updateViewMatrices();
    // Eye-space x is -x + 0.03, which is zero at the left eye's own x of 0.03.
    expectRow(camera.leftViewMatrix, 0, {-1, 0, 0, 0.03f});
    expectRow(camera.leftViewMatrix, 1, {0, 1, 0, 0});
    expectRow(camera.leftViewMatrix, 2, {0, 0, -1, 0});
    expectRow(camera.leftViewMatrix, 3, {0, 0, 0, 1});
    EXPECT_NEAR(camera.focusShift(), 0.003f, 1e-7f) << "the shift is kept for the projection";

    // Copied by value, because the next update overwrites the camera's matrices.
    const glm::mat4 unshearedLeft = camera.leftViewMatrix;
    const glm::mat4 unshearedRight = camera.rightViewMatrix;
    camera.viewShearEnabled = true;
    camera.updateViewMatrices();
    // On the centre axis the left eye now gets 0.03 - 0.003 * z, which reaches zero at z = 10; the
    // right eye mirrors it.
    expectRow(camera.leftViewMatrix, 0, {-1, 0, -0.003f, 0.03f});
    expectRow(camera.rightViewMatrix, 0, {-1, 0, 0.003f, -0.03f});
    // The shear may touch row 0 only, so height and depth stay the same with and without it.
    for (int row = 1; row < 4; ++row) {
        expectRow(camera.leftViewMatrix, row, glm::row(unshearedLeft, row));
        expectRow(camera.rightViewMatrix, row, glm::row(unshearedRight, row));
    }
}

TEST(StereoCameraTest, ShearPutsTheFocusPlaneAtZeroParallax) {
    all::StereoCamera camera;
    // Away from the origin, so the focus distance must be measured from the camera and not from
    // the world's zero.
    camera.transform[3] = glm::vec4(1, 2, 3, 1);
    camera.eyeDisparity = 0.2f;
    camera.focusPlane = 7.0f;
    camera.updateViewMatrices();

    const glm::vec4 onFocusPlane(1, 2, 3 + 7.0f, 1);
    // The left eye sits 0.1 to the side and the shear takes back 0.1 / 7 per unit of depth, so at
    // depth 7 nothing is left.
    EXPECT_NEAR((camera.leftViewMatrix * onFocusPlane).x, 0.0f, kTolerance);
    EXPECT_NEAR((camera.rightViewMatrix * onFocusPlane).x, 0.0f, kTolerance);
    // Nearer points have crossed parallax: the left eye sees them to the right.
    const glm::vec4 nearer(1, 2, 3 + 2.0f, 1);
    // At depth 2 the shear has removed only about 0.029 of the 0.1, leaving about +0.071 for the
    // left eye and -0.071 for the right.
    EXPECT_GT((camera.leftViewMatrix * nearer).x, 0.0f);
    EXPECT_LT((camera.rightViewMatrix * nearer).x, 0.0f);
}

TEST(StereoCameraTest, ZeroDisparityGivesThreeEqualViews) {
    all::StereoCamera camera;
    camera.eyeDisparity = 0.0f;
    camera.updateViewMatrices();
    EXPECT_EQ(camera.focusShift(), 0.0f);
    expectMatrixNear(camera.leftViewMatrix, camera.centerViewMatrix);
    expectMatrixNear(camera.rightViewMatrix, camera.centerViewMatrix);
}

TEST(StereoCameraTest, DefaultProjection) {
    all::StereoCamera camera;
    const glm::mat4& p = camera.projectionMatrix;
    // 2.41421 is 1 / tan(22.5 degrees), a 45 degree field of view; equal x and y scales mean an
    // aspect ratio of 1.
    EXPECT_NEAR(p[0][0], 2.41421f, 1e-4f);
    EXPECT_NEAR(p[1][1], 2.41421f, 1e-4f);
    // This and the next value are what a near plane of 0.1 and a far plane of 1000 give with depth
    // mapped to -1..1.
    EXPECT_NEAR(p[2][2], -1.0002f, 1e-4f);
    EXPECT_NEAR(p[3][2], -0.20002f, 1e-5f);
    // Column 2, row 3: clip-space w becomes -z, the distance in front of the eye.
    EXPECT_EQ(p[2][3], -1.0f);
    EXPECT_EQ(p[3][3], 0.0f);
    EXPECT_EQ(p[1][0], 0.0f);
}

TEST(StereoCameraTest, ProjectionChangesOnlyOnUpdate) {
    all::StereoCamera camera;
    QSignalSpy projectionChanged(&camera, &all::StereoCamera::OnProjectionChanged);
    const glm::mat4 before = camera.projectionMatrix;
    camera.aspectRatio = 2.0f;
    EXPECT_EQ(camera.projectionMatrix, before);
    EXPECT_EQ(projectionChanged.count(), 0);

    camera.updateProjectionMatrix();
    EXPECT_EQ(projectionChanged.count(), 1);
    // Doubling the aspect ratio halves the horizontal scale to about 1.207; the vertical scale
    // must stay bit for bit the same.
    EXPECT_NEAR(camera.projectionMatrix[0][0], 2.41421f / 2.0f, 1e-4f);
    EXPECT_EQ(camera.projectionMatrix[1][1], before[1][1]);
}

TEST(StereoCameraTest, OrientFromZeroOffsetChangesNothing) {
    all::StereoCamera camera;
    camera.transform[3] = glm::vec4(1, 2, 3, 1);
    camera.updateViewMatrices();
    const glm::mat4 transform = camera.transform;
    const glm::mat4 left = camera.leftViewMatrix;
    // Attached after the update, so the count covers orientFromOffset alone.
    QSignalSpy viewChanged(&camera, &all::StereoCamera::OnViewChanged);

    // A zero offset has no direction, and normalizing it would fill the transform with NaN.
    camera.orientFromOffset(glm::vec3(0.0f));
    EXPECT_EQ(viewChanged.count(), 0);
    EXPECT_EQ(camera.transform, transform);
    EXPECT_EQ(camera.leftViewMatrix, left);
}

TEST(StereoCameraTest, OrientFromOffsetLooksAlongMinusOffsetAndKeepsPosition) {
    all::StereoCamera camera;
    camera.transform[3] = glm::vec4(0.2f, 5.0f, -10.0f, 1.0f);
    QSignalSpy viewChanged(&camera, &all::StereoCamera::OnViewChanged);

    camera.orientFromOffset(glm::vec3(0.0f, 0.5f, -1.0f));
    EXPECT_EQ(viewChanged.count(), 1);

    const glm::vec3 direction(camera.transform[2]);
    EXPECT_NEAR(direction.x, 0.0f, kTolerance);
    // The offset has length sqrt(1.25) = 1.118, so its negated unit vector is (0, -0.5, 1) /
    // 1.118.
    EXPECT_NEAR(direction.y, -0.447214f, 1e-5f);
    EXPECT_NEAR(direction.z, 0.894427f, 1e-5f);
    EXPECT_EQ(camera.transform[3], glm::vec4(0.2f, 5.0f, -10.0f, 1.0f));

    // The frame stays rigid and right-handed: left = up x direction.
    const glm::vec3 left(camera.transform[0]);
    const glm::vec3 up(camera.transform[1]);
    EXPECT_NEAR(glm::length(left), 1.0f, kTolerance);
    EXPECT_NEAR(glm::length(up), 1.0f, kTolerance);
    EXPECT_NEAR(glm::dot(up, direction), 0.0f, kTolerance);
    const glm::vec3 expectedLeft = glm::cross(up, direction);
    EXPECT_NEAR(glm::distance(left, expectedLeft), 0.0f, kTolerance);
    // Negating both left and up would still pass the checks above; this rules out a camera turned
    // upside down.
    EXPECT_GT(up.y, 0.0f);

    // The centre view now looks down the offset: the point one unit along -offset lies straight ahead.
    const glm::vec3 position(camera.transform[3]);
    // No update was called after moving the camera, so orientFromOffset itself must have rebuilt
    // the view with the new position.
    const glm::vec4 ahead = camera.centerViewMatrix * glm::vec4(position + direction, 1.0f);
    EXPECT_NEAR(ahead.x, 0.0f, kTolerance);
    EXPECT_NEAR(ahead.y, 0.0f, kTolerance);
    EXPECT_NEAR(ahead.z, -1.0f, kTolerance);
}

} // namespace

// The proxy camera carries the stereo camera's matrices into Qt 3D.
#include "common/stereo_camera.h"
#include "matrix_conversion.h"
#include "stereo_proxy_camera.h"

#include <Qt3DCore/QTransform>
#include <Qt3DRender/QCameraLens>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace {

// Checks all sixteen elements with non-fatal expectations, so one run reports each element that is
// off along with its row and column. The tolerance is absolute, not relative to the size of the
// element.
void expectNear(const QMatrix4x4& actual, const QMatrix4x4& expected, float tolerance = 1e-5f) {
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(actual(row, column), expected(row, column), tolerance)
                << "row " << row << ", column " << column;
}

} // namespace

TEST(MatrixConversion, KeepsEveryElementInPlace) {
    // glm indexes column first while QMatrix4x4 takes (row, column), so a slip in the conversion
    // would transpose the matrix. Each element gets a distinct value to expose that: row 1, column
    // 2 holds 12, its mirror element holds 21.
    glm::mat4 m(0.0f);
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            m[column][row] = float(10 * row + column);
    const QMatrix4x4 q = toQMatrix4x4(m);
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(q(row, column), float(10 * row + column));

    // A translation stays in column 3.
    const QMatrix4x4 t = toQMatrix4x4(glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)));
    // Had the matrix been transposed, 1, 2, 3 would sit in the bottom row and the origin would map
    // to itself.
    EXPECT_EQ(t.map(QVector3D(0, 0, 0)), QVector3D(1, 2, 3));
}

TEST(QStereoProxyCamera, ComponentsAreNamedAndOwnedByTheEyeEntities) {
    QStereoProxyCamera camera;
    EXPECT_EQ(camera.leftTransform->objectName(), QStringLiteral("Left Camera Transform"));
    EXPECT_EQ(camera.rightTransform->objectName(), QStringLiteral("Right Camera Transform"));
    EXPECT_EQ(camera.leftLens->objectName(), QStringLiteral("Left Camera Lens"));
    EXPECT_EQ(camera.rightLens->objectName(), QStringLiteral("Right Camera Lens"));
    // Ownership runs from the camera to the eye entities and from these to their transform and
    // lens. Destroying the camera therefore destroys the whole tree, and nothing here is deleted
    // by hand.
    EXPECT_EQ(camera.leftCamera->parentNode(), &camera);
    EXPECT_EQ(camera.rightCamera->parentNode(), &camera);
    EXPECT_EQ(camera.leftTransform->parentNode(), camera.leftCamera);
    EXPECT_EQ(camera.leftLens->parentNode(), camera.leftCamera);
    EXPECT_EQ(camera.rightTransform->parentNode(), camera.rightCamera);
    EXPECT_EQ(camera.rightLens->parentNode(), camera.rightCamera);
    EXPECT_EQ(camera.leftCamera->components().size(), 2);
}

TEST(QStereoProxyCamera, EyeTransformsAreTheInversesOfTheViews) {
    all::StereoCamera stereo;
    stereo.viewShearEnabled = false;
    stereo.eyeDisparity = 0.5f;
    // In a glm matrix element [3] is the translation column, so this puts the camera at (0.2, 5,
    // -10). No updateViewMatrices() call follows: the views read below are as orientFromOffset()
    // leaves them.
    stereo.transform[3] = glm::vec4(0.2f, 5.0f, -10.0f, 1.0f);
    stereo.orientFromOffset(glm::vec3(0.0f, 0.5f, -1.0f));

    QStereoProxyCamera camera;
    const QMatrix4x4 left = toQMatrix4x4(stereo.leftViewMatrix);
    const QMatrix4x4 right = toQMatrix4x4(stereo.rightViewMatrix);
    camera.setViewMatrices(left, right);
    // A view matrix takes world space to eye space, while an entity's transform places the eye in
    // the world, hence the inverse.
    expectNear(camera.leftTransform->matrix(), left.inverted());
    expectNear(camera.rightTransform->matrix(), right.inverted());
    // Qt 3D inverts the entity's matrix again to get the view.
    expectNear(camera.leftTransform->matrix().inverted(), left, 1e-4f);
    // If the two views were equal, swapped eyes would pass the checks above unnoticed. The
    // disparity of 0.5 has to make them differ.
    EXPECT_NE(camera.leftTransform->matrix(), camera.rightTransform->matrix());
}

TEST(QStereoProxyCamera, LensesShearEyeSpaceInOppositeDirections) {
    all::StereoCamera stereo;
    stereo.aspectRatio = 1.6f;
    stereo.updateProjectionMatrix();
    const QMatrix4x4 projection = toQMatrix4x4(stereo.projectionMatrix);
    const float shift = 0.003f;

    QStereoProxyCamera camera;
    camera.setProjection(projection, shift);
    EXPECT_EQ(camera.leftLens->projectionType(), Qt3DRender::QCameraLens::CustomProjection);
    // The shear stands to the right of the projection, so it acts on eye-space points before they
    // are projected. The left eye takes +shift, the right eye -shift.
    expectNear(camera.leftLens->projectionMatrix(), projection * QStereoProxyCamera::horizontalShear(shift));
    expectNear(camera.rightLens->projectionMatrix(),
               projection * QStereoProxyCamera::horizontalShear(-shift));

    const QMatrix4x4 shear = QStereoProxyCamera::horizontalShear(0.25f);
    EXPECT_EQ(shear(0, 2), 0.25f);
    // x becomes 1 + 0.25 * -4 = 0, while y and z stay. These values are exact in binary floating
    // point, so plain equality works.
    EXPECT_EQ(shear.map(QVector3D(1, 2, -4)), QVector3D(0, 2, -4));
}

TEST(QStereoProxyCamera, FocusPlanePointStraightAheadLandsOnTheCentreInBothEyes) {
    all::StereoCamera stereo;
    stereo.viewShearEnabled = false;
    stereo.eyeDisparity = 0.4f;
    stereo.focusPlane = 7.0f;
    stereo.aspectRatio = 16.0f / 9.0f;
    stereo.updateViewMatrices();
    stereo.updateProjectionMatrix();

    QStereoProxyCamera camera;
    camera.setViewMatrices(toQMatrix4x4(stereo.leftViewMatrix), toQMatrix4x4(stereo.rightViewMatrix));
    camera.setProjection(toQMatrix4x4(stereo.projectionMatrix), stereo.focusShift());

    // The identity camera looks along +Z from the origin.
    for (auto [depth, sign] : {std::pair{7.0f, 0}, std::pair{3.0f, 1}, std::pair{20.0f, -1}}) {
        // `sign` is the side of the centre expected in the left eye. It follows 1/depth -
        // 1/focusPlane: zero at 7, about +0.19 at 3 and about -0.09 at 20.
        const QVector3D point(0, 0, depth);
        // Inverting the entity's matrix gives the view back, and mapping a QVector3D through the
        // projection divides by w, so x is in normalized device coordinates with 0 at the centre.
        const QVector3D left =
            camera.leftLens->projectionMatrix().map(camera.leftTransform->matrix().inverted().map(point));
        const QVector3D right =
            camera.rightLens->projectionMatrix().map(camera.rightTransform->matrix().inverted().map(point));
        if (sign == 0) {
            EXPECT_NEAR(left.x(), 0.0f, 1e-5f);
            EXPECT_NEAR(right.x(), 0.0f, 1e-5f);
        } else {
            // Nearer points cross (left eye sees them right of centre), farther ones do not.
            EXPECT_GT(sign * left.x(), 0.0f) << "depth " << depth;
            // The point lies midway between the eyes, so the two images mirror each other. This
            // also fixes the sign for the right eye, which has no check of its own.
            EXPECT_NEAR(left.x(), -right.x(), 1e-5f);
        }
    }
}

TEST(QStereoProxyCamera, WithoutDisparityBothEyesAreTheSame) {
    all::StereoCamera stereo;
    stereo.viewShearEnabled = false;
    stereo.eyeDisparity = 0.0f;
    stereo.updateViewMatrices();

    QStereoProxyCamera camera;
    camera.setViewMatrices(toQMatrix4x4(stereo.leftViewMatrix), toQMatrix4x4(stereo.rightViewMatrix));
    camera.setProjection(toQMatrix4x4(stereo.projectionMatrix), stereo.focusShift());
    EXPECT_EQ(camera.leftTransform->matrix(), camera.rightTransform->matrix());
    EXPECT_EQ(camera.leftLens->projectionMatrix(), camera.rightLens->projectionMatrix());
    // Exact equality needs a focus shift of zero, which makes the shear the identity and leaves
    // the projection untouched.
    EXPECT_EQ(camera.leftLens->projectionMatrix(), toQMatrix4x4(stereo.projectionMatrix));
}

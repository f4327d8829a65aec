// The cursor keeps its size on screen and faces the camera it follows.
#include "cursor_entity.h"
#include "picker.h"
#include "stereo_proxy_camera.h"

#include <QWindow>
#include <Qt3DCore/QTransform>
#include <Qt3DExtras/QPhongMaterial>
#include <Qt3DExtras/QPlaneMesh>
#include <Qt3DExtras/QSphereMesh>
#include <Qt3DExtras/QTextureMaterial>
#include <Qt3DRender/QCameraLens>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Checks that the cursor is scaled to its distance from the left eye, turned towards it and
// updated when the window width changes, and that a picker flips its "hidden" property on press
// and release. CursorScene supplies a window, a root entity, a stereo camera and a cursor tied to
// the left eye. The tests that measure size or rotation place the camera first and then call
// moveTo, so the cursor is updated against a known eye position. expectedScale works out the size
// independently of the cursor's own code.
struct CursorScene {
    // Members are destroyed in reverse order, so the window outlives the root and what hangs under
    // it. The root must also come before the camera, whose initialiser takes its address.
    QWindow window;
    Qt3DCore::QEntity root;
    QStereoProxyCamera* camera = new QStereoProxyCamera(&root);
    CursorEntity* cursor = nullptr;

    CursorScene() {
        // Sized before the cursor exists, because the scale checks count on a width of 800 from
        // the start.
        window.resize(800, 600);
        cursor = new CursorEntity(&root, camera->leftCamera, &window);
    }

    // The left eye at `position` looking along +Z (Qt 3D's camera looks along -Z of its frame).
    void placeCamera(QVector3D position) {
        // The calls multiply from the right, so a point is turned first and moved afterwards. Half
        // a turn about Y sends the local -Z to +Z: (0, 0, -1) lands at position + (0, 0, 1).
        QMatrix4x4 frame;
        frame.translate(position);
        frame.rotate(180.0f, 0, 1, 0);
        camera->leftTransform->setMatrix(frame);
    }
};

// p00 is 1 / tan(half the horizontal field of view), hence the arctangent. The field is shared out
// evenly over the width, 20 pixels' worth is taken, and the tangent of half that angle times the
// distance is the radius that fills it. With p00 = 1, width 800 and distance 10: 1.5708 / 800 * 20
// = 0.0393, and tan(0.0196) * 10 is about 0.196.
float expectedScale(float distance, float p00, int width) {
    const float fieldOfView = float(2.0 * std::atan(1.0 / double(p00)));
    const float angle = fieldOfView / float(width) * 20.0f;
    return std::tan(angle * 0.5f) * distance;
}

} // namespace

TEST(CursorEntity, StartsAtMinusOneWithSphereAndRing) {
    CursorScene scene;
    EXPECT_EQ(scene.cursor->transform()->translation(), QVector3D(-1, -1, -1));
    EXPECT_EQ(scene.cursor->transform()->scale(), 1.0f);
    EXPECT_TRUE(scene.cursor->transform()->rotation().isIdentity());

    const auto children = scene.cursor->findChildren<Qt3DCore::QEntity*>(Qt::FindDirectChildrenOnly);
    // The ring and the sphere are told apart by their order alone, so creating them the other way
    // round fails the checks below.
    ASSERT_EQ(children.size(), 2);
    // The ring: a 12x12 plane with the ring texture, blended.
    auto* ringMaterial = children[0]->componentsOfType<Qt3DExtras::QTextureMaterial>().value(0);
    ASSERT_NE(ringMaterial, nullptr);
    EXPECT_TRUE(ringMaterial->isAlphaBlendingEnabled());
    EXPECT_EQ(children[0]->componentsOfType<Qt3DCore::QTransform>().value(0)->scale(), 12.0f);
    EXPECT_EQ(children[0]->componentsOfType<Qt3DExtras::QPlaneMesh>().size(), 1);
    // The sphere: light yellow Phong, shininess 100.
    auto* sphereMaterial = children[1]->componentsOfType<Qt3DExtras::QPhongMaterial>().value(0);
    ASSERT_NE(sphereMaterial, nullptr);
    EXPECT_EQ(sphereMaterial->diffuse(), QColor("lightyellow"));
    EXPECT_EQ(sphereMaterial->ambient(), QColor("lightyellow"));
    EXPECT_EQ(sphereMaterial->shininess(), 100.0f);
    // With a radius of 1, the cursor's scale is the sphere's radius in world units, which is what
    // expectedScale computes.
    EXPECT_EQ(children[1]->componentsOfType<Qt3DExtras::QSphereMesh>().value(0)->radius(), 1.0f);
}

TEST(CursorEntity, ScaleSpansTwentyPixelsAtAnyDistanceAndWidth) {
    CursorScene scene;
    QMatrix4x4 projection;
    projection.perspective(45.0f, 800.0f / 600.0f, 0.1f, 1000.0f);
    scene.camera->setProjection(projection, 0.003f);
    scene.placeCamera(QVector3D(0, 0, 0));
    // Read back from the left eye's lens, so that the expectation rests on the matrix in use
    // there.
    const float p00 = scene.camera->leftLens->projectionMatrix()(0, 0);

    for (float distance : {2.0f, 10.0f, 50.0f}) {
        scene.cursor->moveTo(QVector3D(0, 0, distance));
        EXPECT_NEAR(scene.cursor->transform()->scale(), expectedScale(distance, p00, 800), 1e-5f * distance);
    }
    // Only the width changes; the projection and the distance of 50 stay, so half the pixels need
    // about twice the scale.
    scene.window.resize(400, 600);
    EXPECT_NEAR(scene.cursor->transform()->scale(), expectedScale(50.0f, p00, 400), 1e-4f)
        << "a width change runs the update";
    // The sphere (2 units across) covers about 20 pixels on screen.
    const float pixelsPerUnit = p00 / 50.0f * 400 / 2.0f;
    // The tolerance is wide because pixels do not cover equal angles: those in the middle cover
    // more than the average. With p00 near 1.81 the scale is about 1.26 and a unit covers 7.24
    // pixels, which makes about 18.3 pixels, not 20.
    EXPECT_NEAR(2.0f * scene.cursor->transform()->scale() * pixelsPerUnit, 20.0f, 2.0f);
}

TEST(CursorEntity, IdentityProjectionGivesNinetyDegrees) {
    CursorScene scene;
    scene.placeCamera(QVector3D(0, 0, 0));
    scene.cursor->moveTo(QVector3D(0, 0, 10));
    // No projection was set, and the expected value is the one for p00 = 1: 2 * atan(1) is a right
    // angle.
    EXPECT_NEAR(scene.cursor->transform()->scale(), std::tan(float(M_PI / 2) / 800 * 20 * 0.5f) * 10, 1e-5f);
}

TEST(CursorEntity, RingFacesTheCameraAndCoincidingPositionsGiveNoRotation) {
    CursorScene scene;
    scene.placeCamera(QVector3D(3, 4, 0));
    scene.cursor->moveTo(QVector3D(0, 0, 0));
    // The plane mesh has its normal along +Y, so the turned Y axis shows where the ring faces.
    // From the origin to (3, 4, 0) is 5 units, which gives the direction (0.6, 0.8, 0).
    const QVector3D normal = scene.cursor->transform()->rotation().rotatedVector(QVector3D(0, 1, 0));
    EXPECT_NEAR(normal.x(), 0.6f, 1e-5f);
    EXPECT_NEAR(normal.y(), 0.8f, 1e-5f);
    EXPECT_NEAR(normal.z(), 0.0f, 1e-5f);

    // With the cursor on the eye there is no direction to face, and a distance of 0 makes the
    // scale exactly 0.
    scene.cursor->moveTo(QVector3D(3, 4, 0));
    EXPECT_TRUE(scene.cursor->transform()->rotation().isIdentity());
    EXPECT_EQ(scene.cursor->transform()->scale(), 0.0f);
}

TEST(Picker, IsAHoverAndDragPickerOnItsEntity) {
    CursorScene scene;
    auto* model = new Qt3DCore::QEntity(&scene.root);
    auto* picker = new Picker(model, scene.cursor);
    EXPECT_TRUE(model->components().contains(picker));
    EXPECT_TRUE(picker->isHoverEnabled());
    EXPECT_TRUE(picker->isDragEnabled());
    EXPECT_EQ(picker->property("hidden"), QVariant(false));
    // The signals are emitted by hand with a null event, so what reacts to them here has to work
    // without reading it.
    emit picker->pressed(nullptr);
    EXPECT_EQ(picker->property("hidden"), QVariant(true));
    emit picker->released(nullptr);
    EXPECT_EQ(picker->property("hidden"), QVariant(false));
}

// The Qt 3D half of the application wiring: panel buttons, the "Load Model"
// action and the camera reaching the 3D part.
#include "common/camera_control.h"
#include "cursor_entity.h"
#include "program_under_test.h"
#include "qt3d_impl.h"
#include "stereo_forward_renderer.h"
#include "stereo_proxy_camera.h"
#include "support/qt_input.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <Qt3DCore/QTransform>
#include <Qt3DRender/QCameraLens>
#include <Qt3DRender/QSceneLoader>
#include <gtest/gtest.h>

using Mode = QStereoForwardRenderer::Mode;
using namespace testing_support;

namespace {

// Lets the tests press the panel's buttons by object name on top of the running program.
struct ApplicationUnderTest : ProgramUnderTest {

    QPushButton* button(const char* objectName) {
        return app.window.cameraControl->findChild<QPushButton*>(QString::fromLatin1(objectName));
    }
    // A missing button ends only this helper, since a fatal assertion returns from the function it
    // stands in; the calling test records the failure and runs on.
    void click(const char* objectName) {
        QPushButton* b = button(objectName);
        ASSERT_NE(b, nullptr) << objectName;
        b->click();
    }
};

} // namespace

TEST(Qt3DWiring, ImageButtonShowsThePhotographAndLoadModelGoesBackEvenWhenCancelled) {
    ApplicationUnderTest t;
    int dialogs = 0;
    t.app.openModelDialog = [&] {
        ++dialogs;
        return QString();
    };
    QStereoForwardRenderer* renderer = t.app.qt3d->renderer();
    Qt3DRender::QSceneLoader* loader = t.app.qt3d->sceneLoader();
    EXPECT_EQ(renderer->mode(), Mode::Scene);

    t.click("imageButton");
    EXPECT_EQ(renderer->mode(), Mode::StereoImage);
    // A second click must keep the photograph: this button selects a mode, while the cursor button
    // toggles.
    t.click("imageButton");
    EXPECT_EQ(renderer->mode(), Mode::StereoImage);

    t.click("modelButton");
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(renderer->mode(), Mode::Scene);
    // Comparing pointers shows that going back to the scene kept the very loader from before the
    // clicks.
    EXPECT_EQ(t.app.qt3d->sceneLoader(), loader) << "a cancelled dialog loads nothing";

    EXPECT_EQ(t.app.loadModelAction->text(), QStringLiteral("Load Model"));
    EXPECT_EQ(t.app.loadModelAction->parent(), t.app.window.cameraControl);
}

TEST(Qt3DWiring, DisparityDragRefreshesBothEyesThroughTheViewSignalAlone) {
    ApplicationUnderTest t;
    QStereoProxyCamera* proxy = t.app.qt3d->proxyCamera();
    // Matrices are copied by value before the drag, so the comparisons after it set old against
    // new.
    const QMatrix4x4 left = proxy->leftTransform->matrix();
    const QMatrix4x4 right = proxy->rightTransform->matrix();
    const QMatrix4x4 leftLens = proxy->leftLens->projectionMatrix();
    const QMatrix4x4 rightLens = proxy->rightLens->projectionMatrix();
    QSignalSpy projectionChanged(&t.app.camera, &all::StereoCamera::OnProjectionChanged);

    QPushButton* disparity = t.button("disparityButton");
    ASSERT_NE(disparity, nullptr);
    // A level drag: y stays at 64 while x goes from 9 to 50, with the button held throughout.
    sendMousePress(disparity, {9, 64});
    sendMouseMove(disparity, {10, 64});
    sendMouseMove(disparity, {50, 64});
    sendMouseRelease(disparity, {50, 64});

    // No projection signal came, yet both lens matrices differ below, so the refresh reached them
    // another way.
    EXPECT_EQ(projectionChanged.count(), 0);
    EXPECT_NE(proxy->leftTransform->matrix(), left);
    EXPECT_NE(proxy->rightTransform->matrix(), right);
    EXPECT_NE(proxy->leftLens->projectionMatrix(), leftLens);
    EXPECT_NE(proxy->rightLens->projectionMatrix(), rightLens);
    // The new convergence: opposite shears of the same projection.
    const float shift = t.app.camera.focusShift();
    // With a shift of zero both shears would be the identity, and the comparison below would say
    // nothing about their direction.
    EXPECT_GT(shift, 0.0f);
    // Shears along one axis add up, so a left lens of P * shear(shift) times shear(-shift) gives P
    // again; the right lens needs the opposite sign.
    const QMatrix4x4 undoLeft =
        proxy->leftLens->projectionMatrix() * QStereoProxyCamera::horizontalShear(-shift);
    const QMatrix4x4 undoRight =
        proxy->rightLens->projectionMatrix() * QStereoProxyCamera::horizontalShear(shift);
    // The products carry float rounding, so exact equality could fail.
    EXPECT_TRUE(qFuzzyCompare(undoLeft, undoRight));
}

TEST(Qt3DWiring, CursorButtonTogglesTheCursor) {
    ApplicationUnderTest t;
    Qt3DImpl& impl = *t.app.qt3d;
    // The cursor starts enabled, so the first click hides it.
    t.click("cursorButton");
    EXPECT_FALSE(impl.cursor()->isEnabled());
    t.click("cursorButton");
    EXPECT_TRUE(impl.cursor()->isEnabled());
}

TEST(Qt3DWiring, CloseButtonDestroysThe3DPartOnceAndEndsTheLoop) {
    ApplicationUnderTest t;
    ASSERT_TRUE(waitUntil([&] { return t.app.window.renderWindow->isExposed(); }));
    int destroyed = 0;
    QObject::connect(&*t.app.qt3d, &QObject::destroyed, [&] { ++destroyed; });
    QPushButton* close = t.button("closeButton");
    ASSERT_NE(close, nullptr);
    // Queued before the loop starts, the click runs inside exec(), where a quit request takes
    // effect.
    QTimer::singleShot(0, close, [close] { close->click(); });
    // If closing does not end the loop, exit code 99 does after 20 seconds, so the test fails
    // instead of hanging.
    QTimer::singleShot(20000, [] { QCoreApplication::exit(99); });

    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(destroyed, 1);
    // The optional itself must be empty, so pointers taken from the 3D part earlier are dangling
    // by now.
    EXPECT_FALSE(t.app.qt3d.has_value());
}

// The whole Vulkan program in a window on lavapipe: the main window, the
// terrain in both halves of the side-by-side output with the parallax the
// camera predicts, the panel's disparity and focus drags, the photograph and
// back, and the engine host torn down exactly once however the program ends.
#include "Aurel/core/entity.h"
#include "Aurel/scene/mesh_renderer.h"
#include "Aurel/stereo/stereo_forward_algorithm.h"
#include "Aurel/cameras/stereo_proxy_camera.h"
#include "common/camera_control.h"
#include "picking_application_layer.h"
#include "support/qt_input.h"
#include "support/window_capture.h"
#include "vulkan_program.h"

#include <QDockWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using namespace vulkan_testing;

QPushButton* panelButton(all::AurelGuiApplication& app, const char* name) {
    return app.window.cameraControl->findChild<QPushButton*>(name);
}

void click(QPushButton* button) {
    sendMousePress(button, button->rect().center());
    sendMouseRelease(button, button->rect().center());
}

// A drag with the left button held, as the value buttons take it: the press
// a pixel off, so that the first move (which only anchors the drag) is a move.
void drag(QPushButton* button, QPoint from, QPoint to) {
    sendMousePress(button, from - QPoint(1, 1));
    sendMouseMove(button, from);
    sendMouseMove(button, to);
    sendMouseRelease(button, to);
}

// The cursor out of the way, so that the halves show the terrain alone.
void hideCursor(all::AurelGuiApplication& app) {
    QPushButton* button = panelButton(app, "cursorButton");
    ASSERT_NE(button, nullptr);
    if (button->isChecked())
        click(button);
    ASSERT_FALSE(app.aurel->pickingLayer()->pickingEnabled);
}

struct Parallax {
    float predicted = 0.0f;
    int measured = 0;
};

// The parallax at the middle of each half: predicted from the surface under
// the middle of the view, measured between the halves of a fresh grab.
Parallax parallaxAtTheMiddle(all::AurelGuiApplication& app) {
    const QImage image = grabFresh(app);
    const glm::vec2 size = viewSize(app);
    const float half = image.width() / 2.0f;
    const std::optional<glm::vec3> surface = surfaceUnder(app, size * 0.5f);
    EXPECT_TRUE(surface.has_value()) << "no terrain under the middle of the view";
    Parallax p;
    if (surface)
        p.predicted = eyeImageX(app, *surface, true, half) - eyeImageX(app, *surface, false, half);
    const QRect patch(int(half / 2) - 60, image.height() / 2 - 60, 120, 120);
    p.measured = halvesShift(image, patch);
    return p;
}

TEST(VulkanApplication, MainWindowShowsTheTerrainInBothHalvesWithThePredictedParallax) {
    VulkanProgramUnderTest t;
    all::AurelGuiApplication& app = t.app;
    ASSERT_TRUE(waitForView(app));

    EXPECT_EQ(QApplication::applicationName(), "Halden Demo - v0.0.1 - ");
    QProcess xwininfo;
    xwininfo.start("xwininfo", {"-root", "-tree"});
    ASSERT_TRUE(xwininfo.waitForFinished(10000));
    const QString tree = QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
    const QString id = "0x" + QString::number(app.window.winId(), 16);
    EXPECT_TRUE(tree.contains(id + " \"Halden Demo - v0.0.1 - \"")) << tree.toStdString();
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
    auto* dock = app.window.findChild<QDockWidget*>();
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(app.window.dockWidgetArea(dock), Qt::RightDockWidgetArea);
    ASSERT_TRUE(app.aurel.has_value());
    EXPECT_EQ(app.window.renderWindow, app.aurel->window());
    EXPECT_TRUE(app.camera.viewShearEnabled) << "the engine's eyes converge in their views";

    // Mesa's X11 swapchains have one layer: the eyes are composed side by side.
    EXPECT_EQ(app.aurel->outputPath(), all::AurelImpl::OutputPath::Composed);
    EXPECT_EQ(app.aurel->algorithm()->outputMode.get(), Aurel::StereoOutputMode::SideBySide);

    hideCursor(app);
    const QImage image = grabFresh(app);
    saveForInspection(image, "vulkan_side_by_side.png");
    const int half = image.width() / 2;
    const QColor clear(51, 51, 51);
    for (int side = 0; side < 2; ++side) {
        const QColor middle = meanColor(
            image, QRectF(side * half + half / 4.0, image.height() / 4.0, half / 2.0, image.height() / 2.0));
        EXPECT_FALSE(colorNear(middle, clear, 10)) << "side " << side << " shows no terrain";
        EXPECT_GT(middle.green(), middle.blue()) << "side " << side << ": not the grassy terrain";
    }

    const Parallax p = parallaxAtTheMiddle(app);
    EXPECT_NEAR(p.measured, p.predicted, 2.0f);
}

TEST(VulkanApplication, DisparityAndFocusDragsChangeTheParallaxInTheNextFrames) {
    VulkanProgramUnderTest t;
    all::AurelGuiApplication& app = t.app;
    ASSERT_TRUE(waitForView(app));
    hideCursor(app);
    const Parallax before = parallaxAtTheMiddle(app);
    EXPECT_NEAR(before.measured, before.predicted, 2.0f);

    // 40 pixels to the right: 0.06 + 40 × 0.005 = 0.26.
    QPushButton* disparity = panelButton(app, "disparityButton");
    ASSERT_NE(disparity, nullptr);
    drag(disparity, {10, 40}, {50, 40});
    EXPECT_NEAR(app.camera.eyeDisparity, 0.26f, 1e-5f);
    EXPECT_EQ(app.aurel->proxyCamera()->leftEyeViewMatrix.get(), app.camera.leftViewMatrix);
    EXPECT_EQ(app.aurel->proxyCamera()->rightEyeViewMatrix.get(), app.camera.rightViewMatrix);
    const Parallax wider = parallaxAtTheMiddle(app);
    EXPECT_NEAR(wider.measured, wider.predicted, 2.0f);
    EXPECT_GE(std::abs(wider.measured - before.measured), 3) << before.measured << " " << wider.measured;

    // A vertical drag on the focus button moves the plane of zero parallax.
    QPushButton* focus = panelButton(app, "focusButton");
    ASSERT_NE(focus, nullptr);
    const float focusBefore = app.camera.focusPlane;
    drag(focus, {40, 80}, {40, 20});
    EXPECT_NE(app.camera.focusPlane, focusBefore);
    const Parallax refocused = parallaxAtTheMiddle(app);
    EXPECT_NEAR(refocused.measured, refocused.predicted, 2.0f);
    EXPECT_GE(std::abs(refocused.measured - wider.measured), 2)
        << wider.measured << " " << refocused.measured;
}

TEST(VulkanApplication, PhotographButtonShowsEachHalfInItsEyeAndTheModelButtonBringsTheTerrainBack) {
    VulkanProgramUnderTest t;
    all::AurelGuiApplication& app = t.app;
    ASSERT_TRUE(waitForView(app));
    hideCursor(app);
    const QImage terrain = grabFresh(app);

    QImage photograph("scene/13_3840x2160_sbs.jpg");
    ASSERT_FALSE(photograph.isNull());
    photograph = photograph.convertToFormat(QImage::Format_RGB32);

    click(panelButton(app, "imageButton"));
    EXPECT_EQ(app.aurel->viewMode(), all::ViewMode::StereoImage);
    const QImage image = grabFresh(app);
    saveForInspection(image, "vulkan_photograph.png");
    // Each eye is rendered at the view's aspect a and squeezed into its half;
    // the photograph's half (aspect b) fills the width, its middle rows show.
    const double a = double(image.width()) / image.height();
    const double b = 1920.0 / 2160.0;
    const double visibleRows = 2160.0 * b / a;
    const double vMin = (2160.0 - visibleRows) / 2.0;
    const double half = image.width() / 2.0;
    for (int side = 0; side < 2; ++side)
        for (double fy : {0.2, 0.5, 0.8})
            for (double fx : {0.25, 0.75}) {
                const QColor shown =
                    meanColor(image, QRectF(side * half + (fx - 0.05) * half, (fy - 0.05) * image.height(),
                                            0.1 * half, 0.1 * image.height()));
                const QColor expected = meanColor(photograph, QRectF(side * 1920 + (fx - 0.05) * 1920,
                                                                     vMin + (fy - 0.05) * visibleRows,
                                                                     0.1 * 1920, 0.1 * visibleRows));
                EXPECT_TRUE(colorNear(shown, expected, 16))
                    << "side " << side << " at (" << fx << ", " << fy << "): " << shown.name().toStdString()
                    << " expected " << expected.name().toStdString();
            }
    // The two halves of the real photograph differ by a little parallax only;
    // halves of a colour each show which eye went where.
    {
        QTemporaryDir dir;
        showEyeColours(app, dir.path());
        const QImage eyes = grabFresh(app);
        for (int side = 0; side < 2; ++side)
            for (double fy : {0.2, 0.5, 0.8})
                for (double fx : {0.25, 0.75}) {
                    const QColor shown =
                        meanColor(eyes, QRectF(side * half + (fx - 0.05) * half, (fy - 0.05) * eyes.height(),
                                               0.1 * half, 0.1 * eyes.height()));
                    EXPECT_TRUE(colorNear(shown, side ? kRightEye : kLeftEye, 3))
                        << "side " << side << " at (" << fx << ", " << fy
                        << "): " << shown.name().toStdString();
                }
    }

    // The model stays in the scene; only its phases are gone.
    Aurel::MeshRenderer* model = app.aurel->modelMeshRenderer();
    ASSERT_NE(model, nullptr);
    EXPECT_NE(model->entity.get(), nullptr);

    // "Load Model" asks for a file; cancelled, it still brings the model back.
    int modelDialogs = 0;
    app.openModelDialog = [&] {
        ++modelDialogs;
        return QString();
    };
    click(panelButton(app, "modelButton"));
    EXPECT_EQ(modelDialogs, 1);
    EXPECT_EQ(app.aurel->viewMode(), all::ViewMode::Model);
    const QImage back = grabFresh(app);
    EXPECT_LT(changedShare(back, terrain), 0.02);
    EXPECT_GT(changedShare(image, terrain), 0.5);
}

// Closing from the main window: torn down once, while the loop runs.
TEST(VulkanApplication, ClosingTheWindowTearsTheEngineHostDownOnce) {
    const int before = all::AurelImpl::tearDownCount();
    {
        VulkanProgramUnderTest t;
        ASSERT_TRUE(waitForView(t.app));
        ASSERT_TRUE(waitForFrames(t.app));
        QSignalSpy closed(&t.app.watcher, &WindowDestructionWatcher::OnClose);
        QTimer::singleShot(0, &t.app.window, [&] { t.app.window.close(); });
        QTimer::singleShot(30000, [] { QCoreApplication::exit(99); });
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_EQ(closed.count(), 1);
        EXPECT_FALSE(t.app.aurel.has_value());
        EXPECT_EQ(all::AurelImpl::tearDownCount(), before + 1);
    }
    EXPECT_EQ(all::AurelImpl::tearDownCount(), before + 1) << "not again at exit";
}

TEST(VulkanApplication, ThePanelsCloseButtonTearsTheEngineHostDownOnce) {
    const int before = all::AurelImpl::tearDownCount();
    {
        VulkanProgramUnderTest t;
        ASSERT_TRUE(waitForView(t.app));
        ASSERT_TRUE(waitForFrames(t.app));
        QPushButton* closeButton = panelButton(t.app, "closeButton");
        ASSERT_NE(closeButton, nullptr);
        QTimer::singleShot(0, closeButton, [closeButton] { click(closeButton); });
        QTimer::singleShot(30000, [] { QCoreApplication::exit(99); });
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_EQ(all::AurelImpl::tearDownCount(), before + 1);
    }
    EXPECT_EQ(all::AurelImpl::tearDownCount(), before + 1);
}

// Ending without a close: the application object's end tears it down.
TEST(VulkanApplication, ProgramExitTearsTheEngineHostDownOnce) {
    const int before = all::AurelImpl::tearDownCount();
    {
        VulkanProgramUnderTest t;
        ASSERT_TRUE(waitForView(t.app));
        ASSERT_TRUE(waitForFrames(t.app));
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_TRUE(t.app.aurel.has_value());
        EXPECT_EQ(all::AurelImpl::tearDownCount(), before);
    }
    EXPECT_EQ(all::AurelImpl::tearDownCount(), before + 1);
}

} // namespace

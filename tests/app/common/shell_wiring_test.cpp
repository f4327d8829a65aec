// The connections both programs share, made by the one wiring they both call.
#include "common/camera_control.h"
#include "common/orbital_stereo_camera.h"
#include "common/shell_wiring.h"
#include "common/value_button.h"
#include "common/view_message.h"
#include "common/window.h"
#include "common/window_destruction_watcher.h"
#include "support/qt_input.h"

#include <QWindow>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

struct Shell {
    QWindow* view = new QWindow;
    all::Window window{view};
    WindowDestructionWatcher watcher{&window};
    all::OrbitalStereoCamera camera;
    QPoint lastMousePos;
    bool dragging = false;
    bool firstMove = false;
    all::ViewMessage* messages = new all::ViewMessage(window.centralWidget());
    int cycles = 0;
    bool swapped = false;
    all::ShellWiring wiring{window, camera, {lastMousePos, dragging, firstMove}};

    Shell() {
        wiring.connectParts(watcher,
                            {
                                .cycleStereoOutput = [this]() -> std::optional<StereoOutput> {
                                    ++cycles;
                                    return StereoOutput::TopBottom;
                                },
                                .swapEyes = [this]() -> std::optional<bool> {
                                    swapped = !swapped;
                                    return swapped;
                                },
                            },
                            messages);
    }

    all::ValueButton* valueButton(const char* name) {
        return window.cameraControl->findChild<all::ValueButton*>(QString::fromLatin1(name));
    }
};

TEST(ShellWiring, ViewSizeSetsTheAspectRatioAndAViewWithoutHeightKeepsIt) {
    Shell shell;
    shell.view->resize(300, 100);
    EXPECT_FLOAT_EQ(shell.camera.aspectRatio, 3.0f);
    EXPECT_FLOAT_EQ(shell.camera.projectionMatrix[0][0] * 3.0f, shell.camera.projectionMatrix[1][1]);

    shell.view->resize(300, 0);
    EXPECT_FLOAT_EQ(shell.camera.aspectRatio, 3.0f);
    EXPECT_TRUE(std::isfinite(shell.camera.projectionMatrix[0][0]));
    shell.view->resize(200, 0);
    EXPECT_FLOAT_EQ(shell.camera.aspectRatio, 3.0f);

    shell.view->resize(200, 400);
    EXPECT_FLOAT_EQ(shell.camera.aspectRatio, 0.5f);
}

TEST(ShellWiring, WheelAndDragOnTheViewMoveTheCamera) {
    Shell shell;
    const float radius = shell.camera.radius;
    sendWheel(shell.view, {10, 10}, 120);
    EXPECT_NEAR(shell.camera.radius, radius - 1.2f, 1e-5f);

    const float azimuth = shell.camera.azimuth;
    sendMousePress(shell.view, {100, 100});
    sendMouseMove(shell.view, {100, 100});
    sendMouseMove(shell.view, {120, 100});
    EXPECT_TRUE(shell.dragging) << "the drag state is the application's";
    sendMouseRelease(shell.view, {120, 100});
    EXPECT_FALSE(shell.dragging);
    EXPECT_NEAR(shell.camera.azimuth, azimuth + 0.2f, 1e-5f);
}

TEST(ShellWiring, PanelDragsSetFocusAndDisparity) {
    Shell shell;
    all::ValueButton* disparity = shell.valueButton("disparityButton");
    all::ValueButton* focus = shell.valueButton("focusButton");
    ASSERT_TRUE(disparity && focus);
    sendMouseDrag(disparity, {10, 64}, {30, 64}, 2);
    EXPECT_NEAR(shell.camera.eyeDisparity, 0.06f + 10 * 0.005f, 1e-5f);
    sendMouseDrag(focus, {64, 80}, {64, 60}, 2);
    EXPECT_NEAR(shell.camera.focusPlane, 5.0f + 10 * 0.4975f, 1e-4f);
}

TEST(ShellWiring, OutputAndEyeKeysReachTheViewAndAreAnnounced) {
    Shell shell;
    shell.window.show();
    ASSERT_TRUE(waitUntil([&] { return shell.window.isVisible(); }));
    sendKeyClick(&shell.window, Qt::Key_O);
    EXPECT_EQ(shell.cycles, 1);
    EXPECT_EQ(shell.messages->text(), stereoOutputTitle(StereoOutput::TopBottom));
    sendKeyClick(&shell.window, Qt::Key_E);
    EXPECT_TRUE(shell.swapped);
    EXPECT_EQ(shell.messages->text(), eyesSwappedTitle(true));
}

} // namespace

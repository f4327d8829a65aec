// The connections both programs share, made by the one wiring they both call.
#include "common/camera_control.h"
#include "common/focus_easing.h"
#include "common/model_framing.h"
#include "common/orbital_stereo_camera.h"
#include "common/shell_wiring.h"
#include "common/value_button.h"
#include "common/view_message.h"
#include "common/window.h"
#include "common/window_destruction_watcher.h"
#include "support/qt_input.h"

#include <QLabel>
#include <QWindow>
#include <cmath>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Each test builds a fresh Shell: a window around a bare QWindow, a camera and the wiring under
// test, with lambdas standing in for the renderer. A test puts input in through window events or
// direct wiring calls, then reads the result from the camera, the panel's buttons, the message
// text or the values the lambdas recorded. Surfaces and the scene box are plain fields that a test
// sets before the input that needs them. Focus following and the comfort budget start off and are
// switched on by userModelShown, so the tests check the state before that call as well as after
// it.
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
    std::optional<glm::vec3> centreSurface;
    std::optional<glm::vec3> pointerSurface;
    // Each showMeasurement call is appended, so back() is what the view was last told to draw; an
    // empty optional there means no line.
    std::vector<std::optional<all::MeasuredSegment>> drawn;
    std::optional<all::SceneBox> box;
    // Declared last because it is built from the window, the camera and the drag fields: members
    // are constructed in declaration order and destroyed in reverse, so those outlive it.
    all::ShellWiring wiring{window, camera, {lastMousePos, dragging, firstMove}};

    Shell() {
        // The lambdas capture this and read the fields when they are called, not now. A test can
        // therefore change a surface or the box at any time, but a Shell must stay at the address
        // where it was built.
        wiring.connectParts(
            watcher,
            {
                .cycleStereoOutput = [this]() -> std::optional<StereoOutput> {
                    ++cycles;
                    return StereoOutput::TopBottom;
                },
                .swapEyes = [this]() -> std::optional<bool> {
                    swapped = !swapped;
                    return swapped;
                },
                .surfaceUnderPointer = [this] { return pointerSurface; },
                .surfaceAtViewCentre = [this] { return centreSurface; },
                .sceneBox = [this] { return box; },
                .showMeasurement =
                    [this](const std::optional<all::MeasuredSegment>& segment) { drawn.push_back(segment); },
            },
            messages);
    }

    // Pointer input enters through the window system, so the window must be on screen.
    void show() {
        window.show();
        // A failed ASSERT leaves only this helper, which must return void for it; the calling test
        // is marked as failed but runs on.
        ASSERT_TRUE(waitUntil([&] { return view->isExposed(); }));
    }

    // Looks the button up by object name below the camera panel and gives null when there is none,
    // so callers that dereference it depend on the name being right.
    all::ValueButton* valueButton(const char* name) {
        return window.cameraControl->findChild<all::ValueButton*>(QString::fromLatin1(name));
    }
};

TEST(ShellWiring, ViewSizeSetsTheAspectRatioAndAViewWithoutHeightKeepsIt) {
    Shell shell;
    shell.view->resize(300, 100);
    EXPECT_FLOAT_EQ(shell.camera.aspectRatio, 3.0f);
    // The horizontal scale is the vertical one divided by the aspect ratio, so at 300 by 100 it
    // must be a third of it. This shows the projection was rebuilt, not just the field set.
    EXPECT_FLOAT_EQ(shell.camera.projectionMatrix[0][0] * 3.0f, shell.camera.projectionMatrix[1][1]);

    shell.view->resize(300, 0);
    EXPECT_FLOAT_EQ(shell.camera.aspectRatio, 3.0f);
    EXPECT_TRUE(std::isfinite(shell.camera.projectionMatrix[0][0]));
    // The width changes while the height is still zero, so this resize cannot be mistaken for a
    // repeated size; the ratio must still be the last valid one, 3.
    shell.view->resize(200, 0);
    EXPECT_FLOAT_EQ(shell.camera.aspectRatio, 3.0f);

    shell.view->resize(200, 400);
    EXPECT_FLOAT_EQ(shell.camera.aspectRatio, 0.5f);
}

TEST(ShellWiring, WheelAndDragOnTheViewMoveTheCamera) {
    Shell shell;
    shell.show();
    const float radius = shell.camera.radius;
    sendWheel(shell.view, {10, 10}, 120);
    // One wheel notch of 120 brings the camera nearer by 1.2, which is 0.01 for each unit of wheel
    // delta.
    EXPECT_NEAR(shell.camera.radius, radius - 1.2f, 1e-5f);

    const float azimuth = shell.camera.azimuth;
    // The first move of a drag anchors it; a move to where the pointer already
    // is never reaches the program, so the press is one pixel before the anchor.
    sendMousePress(shell.view, {99, 100});
    sendMouseMove(shell.view, {100, 100});
    sendMouseMove(shell.view, {120, 100});
    EXPECT_TRUE(shell.dragging) << "the drag state is the application's";
    sendMouseRelease(shell.view, {120, 100});
    EXPECT_FALSE(shell.dragging);
    // Only the 20 pixels from the anchor at 100 to 120 count, at 0.01 each, which gives 0.2.
    // Counting the pixel before the anchor would give 0.21 and fail.
    EXPECT_NEAR(shell.camera.azimuth, azimuth + 0.2f, 1e-5f);
}

TEST(ShellWiring, PanelDragsSetFocusAndDisparity) {
    Shell shell;
    shell.show();
    all::ValueButton* disparity = shell.valueButton("disparityButton");
    all::ValueButton* focus = shell.valueButton("focusButton");
    ASSERT_TRUE(disparity && focus);
    // The pointer travels 20 pixels but the expected change covers 10, since the first of the two
    // moves only anchors the drag: 0.06 + 10 * 0.005 = 0.11.
    sendMouseDrag(disparity, {10, 64}, {30, 64}, 2);
    EXPECT_NEAR(shell.camera.eyeDisparity, 0.06f + 10 * 0.005f, 1e-5f);
    // The drag goes on from the camera's focus, which the button shows.
    EXPECT_EQ(focus->label->text(), QStringLiteral("10.00"));
    // Here the drag runs upwards, which raises the focus. Again 10 of the 20 pixels count, so the
    // plane goes from 10 to 14.975.
    sendMouseDrag(focus, {64, 80}, {64, 60}, 2);
    EXPECT_NEAR(shell.camera.focusPlane, 10.0f + 10 * 0.4975f, 1e-4f);
}

TEST(ShellWiring, OutputAndEyeKeysReachTheViewAndAreAnnounced) {
    Shell shell;
    shell.window.show();
    ASSERT_TRUE(waitUntil([&] { return shell.window.isVisible(); }));
    sendKeyClick(&shell.window, Qt::Key_O);
    EXPECT_EQ(shell.cycles, 1);
    // The title must match the value the lambda returned, so the message reports what the view
    // answered and not a state the wiring keeps for itself.
    EXPECT_EQ(shell.messages->text(), stereoOutputTitle(StereoOutput::TopBottom));
    sendKeyClick(&shell.window, Qt::Key_E);
    EXPECT_TRUE(shell.swapped);
    EXPECT_EQ(shell.messages->text(), eyesSwappedTitle(true));
}

TEST(ShellWiring, ThePanelShowsTheCameraValuesAfterAFraming) {
    Shell shell;
    all::ValueButton* disparity = shell.valueButton("disparityButton");
    all::ValueButton* focus = shell.valueButton("focusButton");
    EXPECT_EQ(focus->label->text(), QStringLiteral("10.00"));
    // The framing is applied to the camera directly, without a call to the wiring, so the labels
    // can only be right if the panel follows the camera's own changes.
    all::applyFraming(shell.camera, all::frameModel({{0, 0, 0}, 12.0f}, 45.0f, 1.0f));
    EXPECT_EQ(disparity->label->text(), QString::number(shell.camera.eyeDisparity, 'f', 2));
    EXPECT_EQ(focus->label->text(), QString::number(shell.camera.focusPlane, 'f', 2));
    // Guards the check before it: if the framing left the focus at 10.00, a label that never
    // changed would pass.
    EXPECT_NE(focus->label->text(), QStringLiteral("10.00"));
    // A framing also replaces the disparity asked for; otherwise a later limit would start from an
    // outdated value.
    EXPECT_FLOAT_EQ(shell.wiring.requestedDisparity(), shell.camera.eyeDisparity);
}

// The focus eases towards the depth of the surface, stepped by the frame time.
TEST(ShellWiring, FocusFollowsTheSurfaceByFrameTimeUntilTheFocusButtonIsDragged) {
    Shell shell;
    shell.show();
    // Starts 12 units beyond the surface placed at depth 8 below, so the remaining gap can be
    // followed as 12 times a falling exponential.
    shell.camera.focusPlane = 20.0f;
    shell.camera.updateViewMatrices();
    const glm::vec3 eye(shell.camera.transform[3]);
    const glm::vec3 forward(shell.camera.transform[2]);
    shell.centreSurface = eye + forward * 8.0f; // the pointer is not over the view
    EXPECT_FALSE(shell.wiring.focusFollowsSurface()) << "the bundled scenes keep their focus";
    shell.wiring.advanceFrame(0.1f);
    EXPECT_FLOAT_EQ(shell.camera.focusPlane, 20.0f);

    shell.wiring.userModelShown();
    ASSERT_TRUE(shell.wiring.focusFollowsSurface());
    // One time constant takes it 63 % of the way, in one step or in many.
    shell.wiring.advanceFrame(all::kFocusTimeConstant);
    // After one time constant the gap is 12 / e, about 4.41, so the focus stands near 12.41.
    EXPECT_NEAR(shell.camera.focusPlane, 8.0f + 12.0f * std::exp(-1.0f), 1e-3f);
    for (int i = 0; i < 30; ++i)
        shell.wiring.advanceFrame(all::kFocusTimeConstant / 30.0f);
    // Thirty small steps add up to a second time constant and leave a gap of 12 / e², about 1.62,
    // so the focus is near 9.62. An easing that depended on the number of frames would miss this.
    EXPECT_NEAR(shell.camera.focusPlane, 8.0f + 12.0f * std::exp(-2.0f), 1e-3f);
    shell.wiring.advanceFrame(5.0f);
    EXPECT_NEAR(shell.camera.focusPlane, 8.0f, 8.0f * 0.02f);
    EXPECT_EQ(shell.valueButton("focusButton")->label->text(),
              QString::number(shell.camera.focusPlane, 'f', 2));

    // Nothing under the view: the focus stays.
    shell.centreSurface.reset();
    // Set away from 8 on purpose: an easing that remembered its last target would pull the focus
    // back there and fail the check.
    shell.camera.focusPlane = 3.0f;
    shell.wiring.advanceFrame(1.0f);
    EXPECT_FLOAT_EQ(shell.camera.focusPlane, 3.0f);

    // The surface is back before the drag, so the focus staying put afterwards is due to the drag
    // and not to a missing target.
    shell.centreSurface = eye + forward * 8.0f;
    sendMouseDrag(shell.valueButton("focusButton"), {64, 80}, {64, 70}, 2);
    EXPECT_FALSE(shell.wiring.focusFollowsSurface());
    const float dragged = shell.camera.focusPlane;
    shell.wiring.advanceFrame(1.0f);
    EXPECT_FLOAT_EQ(shell.camera.focusPlane, dragged);
    // A model opened later leaves the user's choice alone.
    shell.wiring.userModelShown();
    EXPECT_FALSE(shell.wiring.focusFollowsSurface());
}

TEST(ShellWiring, TheComfortBudgetLimitsTheDisparityAndThePanelSaysSo) {
    Shell shell;
    shell.show();
    all::ValueButton* disparity = shell.valueButton("disparityButton");
    // A model close in front of the camera, reaching far behind the focus plane.
    const glm::vec3 eye(shell.camera.transform[3]);
    const glm::vec3 forward(shell.camera.transform[2]);
    const glm::vec3 centre = eye + forward * 10.0f;
    // The centre lies at the initial focus distance of 10 and the box reaches 6 units from it
    // along each axis, so it has parts on both sides of the focus plane.
    shell.box = all::SceneBox{centre - glm::vec3(6.0f), centre + glm::vec3(6.0f)};
    sendMouseDrag(disparity, {10, 64}, {90, 64}, 2); // 0.06 + 0.4
    // With the budget off the camera holds the full request, so it is read here and serves as the
    // reference for every later limit.
    const float asked = shell.camera.eyeDisparity;
    EXPECT_FALSE(shell.wiring.disparityLimited()) << "off for the bundled scenes";

    shell.wiring.userModelShown();
    EXPECT_TRUE(shell.wiring.comfortBudgetEnabled());
    EXPECT_TRUE(shell.wiring.disparityLimited());
    EXPECT_LT(shell.camera.eyeDisparity, asked);
    // The request is kept apart from the limited value in the camera; without that, switching the
    // budget off could not restore it.
    EXPECT_FLOAT_EQ(shell.wiring.requestedDisparity(), asked);
    EXPECT_FLOAT_EQ(shell.camera.eyeDisparity,
                    all::limitDisparity(shell.camera, *shell.box, asked, shell.wiring.budget));
    EXPECT_EQ(disparity->label->text(),
              QString::number(shell.camera.eyeDisparity, 'f', 2) + QStringLiteral("\nlimited"));

    // Orbiting keeps the limit for the new view.
    sendWheel(shell.view, {10, 10}, -120);
    EXPECT_TRUE(shell.wiring.disparityLimited());
    // The limit is worked out again from the original request for the new camera position, not
    // from the value already limited, which could otherwise only shrink.
    EXPECT_FLOAT_EQ(shell.camera.eyeDisparity,
                    all::limitDisparity(shell.camera, *shell.box, asked, shell.wiring.budget));

    // C turns it off: the disparity asked for comes back.
    shell.window.show();
    ASSERT_TRUE(waitUntil([&] { return shell.window.isVisible(); }));
    sendKeyClick(&shell.window, Qt::Key_C);
    EXPECT_FALSE(shell.wiring.comfortBudgetEnabled());
    EXPECT_FALSE(shell.wiring.disparityLimited());
    EXPECT_FLOAT_EQ(shell.camera.eyeDisparity, asked);
    EXPECT_EQ(disparity->label->text(), QString::number(asked, 'f', 2));
    EXPECT_EQ(shell.messages->text(), QStringLiteral("Comfort budget off"));

    // The opened model turned focus following on; F turns it off and on.
    sendKeyClick(&shell.window, Qt::Key_F);
    EXPECT_FALSE(shell.wiring.focusFollowsSurface());
    EXPECT_EQ(shell.messages->text(), QStringLiteral("Focus stays"));
    sendKeyClick(&shell.window, Qt::Key_F);
    EXPECT_TRUE(shell.wiring.focusFollowsSurface());
    EXPECT_EQ(shell.messages->text(), QStringLiteral("Focus follows the surface"));
}

// Clicks on the view measure; a drag still orbits and measures nothing.
TEST(ShellWiring, MeasuringTakesClicksNotDrags) {
    Shell shell;
    shell.window.show();
    ASSERT_TRUE(waitUntil([&] { return shell.window.isVisible(); }));
    // A surface is present before M is pressed, so the zero count below shows that the mode was
    // off and not that there was nothing to hit.
    shell.pointerSurface = glm::vec3(1.0f, 0.0f, 0.0f);
    sendMousePress(shell.view, {100, 100});
    sendMouseRelease(shell.view, {100, 100});
    EXPECT_EQ(shell.wiring.measurement().pointCount(), 0) << "not before M";

    sendKeyClick(&shell.window, Qt::Key_M);
    ASSERT_TRUE(shell.wiring.measuring());
    const float azimuth = shell.camera.azimuth;
    sendMouseDrag(shell.view, {100, 100}, {140, 100}, 4);
    EXPECT_NE(shell.camera.azimuth, azimuth);
    EXPECT_EQ(shell.wiring.measurement().pointCount(), 0) << "a drag is no click";

    // A click may wobble by a few pixels.
    sendMousePress(shell.view, {100, 100});
    // The release is 2 pixels across and 1 up from the press, which still has to count as a click.
    sendMouseRelease(shell.view, {102, 99});
    EXPECT_EQ(shell.wiring.measurement().pointCount(), 1);
    shell.pointerSurface = glm::vec3(1.0f, 3.0f, 4.0f);
    sendMousePress(shell.view, {120, 100});
    sendMouseRelease(shell.view, {120, 100});
    ASSERT_TRUE(shell.wiring.measurement().distance());
    // The points (1, 0, 0) and (1, 3, 4) differ by (0, 3, 4), whose length is 5.
    EXPECT_FLOAT_EQ(*shell.wiring.measurement().distance(), 5.0f);
    ASSERT_FALSE(shell.drawn.empty());
    ASSERT_TRUE(shell.drawn.back());
    EXPECT_EQ(shell.drawn.back()->to, glm::vec3(1.0f, 3.0f, 4.0f));

    // Over empty space: nothing is taken, and the view says why.
    shell.pointerSurface.reset();
    sendMousePress(shell.view, {10, 10});
    sendMouseRelease(shell.view, {10, 10});
    // A miss neither adds a point nor starts a new measurement, so the finished pair stays.
    EXPECT_EQ(shell.wiring.measurement().pointCount(), 2);
    EXPECT_TRUE(shell.messages->text().startsWith(QStringLiteral("Nothing to measure there")));

    // M again ends measuring and takes the line away.
    sendKeyClick(&shell.window, Qt::Key_M);
    EXPECT_FALSE(shell.wiring.measuring());
    // Leaving the mode sends an empty segment to the view, which is how the line is taken away.
    EXPECT_FALSE(shell.drawn.back());
}

} // namespace

// A scripted SpaceMouse flight through the test navigation library, read back
// from the screen. Its own program: Qt 3D draws nothing in a second
// QApplication of one process, so this must be the first and only one.
#include "app/common/spacemouse/fake_navlib_client.h"
#include "frame_counter.h"
#include "program_under_test.h"
#include "support/qt_input.h"
#include "support/window_capture.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

using testing_support::changedShare;

TEST(Qt3DGuiApplicationSpaceMouseTest, ViewWritesVisiblyMoveTheCameraInTheWindow) {
    const FakeNavlibHooks* driver = fakeNavlib();
    ASSERT_NE(driver, nullptr);
    ProgramUnderTest t;
    all::Qt3DGuiApplication& app = t.app;
    QWindow* view = app.window.renderWindow;
    ASSERT_TRUE(testing_support::waitUntil([&] { return view->isExposed(); }));

    const auto lookFrom = [&](glm::vec3 eye) {
        // The camera frame that looks from `eye` at the origin, +Y up, as the driver would write it.
        all::StereoCamera frame;
        frame.transform[3] = glm::vec4(eye, 1.0f);
        frame.orientFromOffset(eye);
        NlValue value{};
        value.type = NL_MATRIX;
        const float* elements = &frame.transform[0][0];
        std::copy(elements, elements + 16, value.matrix);
        return driver->write("view.affine", &value);
    };
    // The view is read from the screen, where the embedded GL window is composed.
    const QRect viewArea(view->mapToGlobal(QPoint(0, 0)), view->size());
    qt3d_testing::FrameCounter frames(app.qt3d->root());
    // A grab of a frame rendered after every change made so far.
    const auto freshGrab = [&] {
        if (!frames.waitForFrames())
            return QImage();
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, viewArea.x(), viewArea.y(), viewArea.width(), viewArea.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // The model and its textures load in the background: wait until two frames
    // in a row show the same drawn picture, so that no texture arrives later.
    QImage black(viewArea.size(), QImage::Format_RGB32);
    black.fill(Qt::black);
    QImage previous;
    ASSERT_TRUE(testing_support::waitUntil(
        [&] {
            const QImage shown = freshGrab();
            const bool settled = changedShare(shown, black) > 0.2 && !previous.isNull() &&
                                 changedShare(previous, shown) < 0.001;
            previous = shown;
            return settled;
        },
        60000))
        << "the default model never showed";

    ASSERT_EQ(lookFrom({0.0f, 3.0f, 12.0f}), NL_OK);
    const QImage front = freshGrab();
    ASSERT_EQ(lookFrom({12.0f, 3.0f, 0.0f}), NL_OK);
    const QImage side = freshGrab();
    ASSERT_EQ(lookFrom({0.0f, 3.0f, 12.0f}), NL_OK);
    const QImage frontAgain = freshGrab();

    EXPECT_GT(changedShare(front, side), 0.02) << "turning the camera should change what the view shows";
    EXPECT_LT(changedShare(front, frontAgain), 0.01) << "the same pose should show the same picture";
}

} // namespace

// A scripted SpaceMouse flight through the test navigation library, read back
// from the screen. Its own program: Qt 3D draws nothing in a second
// QApplication of one process, so this must be the first and only one.
#include "app/common/spacemouse/fake_navlib_client.h"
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
    // Waits until the 3D view shows something and two grabs in a row agree, so
    // the software renderer has caught up with the last pose. The view is read
    // from the screen, where the embedded GL window is composed.
    const QRect viewArea(view->mapToGlobal(QPoint(0, 0)), view->size());
    const auto settledGrab = [&] {
        QImage previous;
        QImage black(viewArea.size(), QImage::Format_RGB32);
        black.fill(Qt::black);
        QImage shown;
        QScreen* screen = QGuiApplication::primaryScreen();
        testing_support::waitUntil(
            [&] {
                shown = screen->grabWindow(0, viewArea.x(), viewArea.y(), viewArea.width(), viewArea.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
                const bool drawn = changedShare(shown, black) > 0.2;
                const bool settled = drawn && !previous.isNull() && changedShare(previous, shown) < 0.001;
                previous = shown;
                testing_support::processEventsFor(200);
                return settled;
            },
            60000);
        return shown;
    };

    ASSERT_EQ(lookFrom({0.0f, 3.0f, 12.0f}), NL_OK);
    const QImage front = settledGrab();
    ASSERT_EQ(lookFrom({12.0f, 3.0f, 0.0f}), NL_OK);
    const QImage side = settledGrab();
    ASSERT_EQ(lookFrom({0.0f, 3.0f, 12.0f}), NL_OK);
    const QImage frontAgain = settledGrab();

    EXPECT_GT(changedShare(front, side), 0.02) << "turning the camera should change what the view shows";
    EXPECT_LT(changedShare(front, frontAgain), 0.01) << "the same pose should show the same picture";
}

} // namespace

// The Qt 3D program with our own navigation library and a fake spacenavd, as
// on a Linux machine with a SpaceMouse. The flight that reads the screen
// comes first: Qt 3D draws only in the first QApplication of a process.
#include "app/common/spacemouse/fake_spacenavd.h"
#include "app/common/spacemouse/message_capture.h"
#include "program_under_test.h"
#include "support/qt_input.h"
#include "support/window_capture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The centre of the showroom's extents, which the navigation model reports.
const glm::vec3 kPivot(0.0f, 0.75f, 0.0f);

using testing_support::changedShare;
using testing_support::grabScreenArea;

TEST(Qt3DGuiApplicationSpacenavTest, TwistTurnsTheCameraVisiblyButtonLoadsAndTheMouseOutlivesTheDaemon) {
    QTemporaryDir directory;
    qputenv("XDG_CONFIG_HOME", (directory.path() + "/config").toUtf8());
    FakeSpacenavd daemon((directory.path() + "/spnav.sock").toStdString());
    MessageCapture log;
    ProgramUnderTest t;
    all::Qt3DGuiApplication& app = t.app;
    ASSERT_TRUE(app.navlib.isConnected());
    ASSERT_TRUE(daemon.waitForConnections(1));
    QWindow* view = app.window.renderWindow;
    ASSERT_TRUE(testing_support::waitUntil([&] { return view->isExposed(); }));

    // Something is drawn, and it holds still.
    QImage before;
    ASSERT_TRUE(testing_support::waitUntil(
        [&] {
            const QImage shown = grabScreenArea(view);
            QImage black(shown.size(), QImage::Format_RGB32);
            black.fill(Qt::black);
            const bool settled =
                changedShare(shown, black) > 0.2 && !before.isNull() && changedShare(before, shown) < 0.001;
            before = shown;
            testing_support::processEventsFor(200);
            return settled;
        },
        60000));

    // Twenty events at full deflection about the view's vertical axis: 30 degrees.
    const glm::mat4 start = app.camera.transform;
    const glm::vec3 up = glm::normalize(glm::vec3(start[1]));
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(daemon.send(FakeSpacenavd::motion({0, 0, 0, 0, 350, 0})));
    ASSERT_TRUE(daemon.send(FakeSpacenavd::motion({0, 0, 0, 0, 0, 0})));
    const glm::mat4 expected = glm::translate(glm::mat4(1.0f), kPivot) *
                               glm::rotate(glm::mat4(1.0f), glm::radians(30.0f), up) *
                               glm::translate(glm::mat4(1.0f), -kPivot) * start;
    const auto arrived = [&] { return glm::length(app.camera.transform[3] - expected[3]) < 1e-3f; };
    ASSERT_TRUE(testing_support::waitUntil(arrived, 10000))
        << "eye at " << app.camera.transform[3].x << " " << app.camera.transform[3].y << " "
        << app.camera.transform[3].z;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_NEAR(app.camera.transform[column][row], expected[column][row], 1e-4f);
    EXPECT_TRUE(
        testing_support::waitUntil([&] { return changedShare(before, grabScreenArea(view)) > 0.02; }, 60000))
        << "turning the camera should change what the view shows";

    // Button 0 runs the first command the program offers: "Load Model".
    int dialogs = 0;
    app.openModelDialog = [&] {
        ++dialogs;
        return QString(); // cancelled
    };
    ASSERT_TRUE(daemon.send(FakeSpacenavd::press(0)));
    EXPECT_TRUE(testing_support::waitUntil([&] { return dialogs == 1; }));

    // The daemon goes away in the middle of a motion.
    ASSERT_TRUE(daemon.send(FakeSpacenavd::motion({0, 0, 0, 0, 350, 0})));
    daemon.dropClient();
    // The library notices the hang-up when the GUI thread next gets to the
    // socket, which can take a while when software rendering keeps it busy.
    EXPECT_TRUE(testing_support::waitUntil([&] { return !log.warnings().isEmpty(); }, 10000));
    EXPECT_EQ(log.warnings().size(), 1) << log.warnings().join('\n').toStdString();

    // The mouse still orbits the camera.
    const glm::vec4 eye = app.camera.transform[3];
    testing_support::sendMouseDrag(view, {100, 100}, {160, 120}, 4);
    EXPECT_GT(glm::length(app.camera.transform[3] - eye), 0.1f);
    EXPECT_EQ(log.warnings().size(), 1);
}

TEST(Qt3DGuiApplicationSpacenavTest, WithoutADaemonTheProgramStartsAsUsual) {
    QTemporaryDir directory;
    qputenv("SPNAV_SOCKET", (directory.path() + "/nobody-listens.sock").toUtf8());
    MessageCapture log;
    ProgramUnderTest t;
    EXPECT_FALSE(t.app.navlib.isConnected());
    EXPECT_TRUE(testing_support::waitUntil([&] { return t.app.window.isVisible(); }));
    ASSERT_EQ(log.infos().size(), 1);
    EXPECT_TRUE(log.infos()[0].contains("SpaceMouse support is off"));
    EXPECT_TRUE(log.warnings().isEmpty());
}

} // namespace

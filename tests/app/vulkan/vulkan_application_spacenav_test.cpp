// Duoscope_Vulkan with our own navigation library and a fake spacenavd, as on
// a Linux machine with a SpaceMouse: a twist turns the camera about the
// showroom's pivot and the picture follows, a button runs the program's first
// command, and the mouse still orbits after the daemon has gone.
#include "Aurel/cameras/stereo_proxy_camera.h"
#include "app/common/spacemouse/fake_spacenavd.h"
#include "app/common/spacemouse/message_capture.h"
#include "common/camera_control.h"
#include "support/qt_input.h"
#include "support/window_capture.h"
#include "vulkan_program.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using namespace vulkan_testing;

// The centre of the showroom's extents, which the navigation model reports.
const glm::vec3 kPivot(0.0f, 0.75f, 0.0f);

TEST(VulkanApplicationSpacenavTest,
     TwistTurnsTheCameraVisiblyButtonRunsLoadModelAndTheMouseOutlivesTheDaemon) {
    QTemporaryDir directory;
    qputenv("XDG_CONFIG_HOME", (directory.path() + "/config").toUtf8());
    FakeSpacenavd daemon((directory.path() + "/spnav.sock").toStdString());
    MessageCapture log;
    VulkanProgramUnderTest t;
    all::AurelGuiApplication& app = t.app;
    // A command that reached "Open Photo" instead must not wait for a person.
    int photoDialogs = 0;
    app.openPhotoDialog = [&] {
        ++photoDialogs;
        return QString();
    };
    // "Load Model" asks for a file; cancelled here, as a person might.
    int modelDialogs = 0;
    app.openModelDialog = [&] {
        ++modelDialogs;
        return QString();
    };
    ASSERT_TRUE(app.navlib.isConnected());
    ASSERT_TRUE(daemon.waitForConnections(1));
    ASSERT_TRUE(waitForView(app));
    const QImage before = grabFresh(app);
    ASSERT_FALSE(before.isNull()) << "no frames";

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
    ASSERT_TRUE(waitUntil(arrived, 10000)) << "eye at " << app.camera.transform[3].x << " "
                                           << app.camera.transform[3].y << " " << app.camera.transform[3].z;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_NEAR(app.camera.transform[column][row], expected[column][row], 1e-4f);
    // The engine's eyes follow the camera, and so does the picture.
    EXPECT_EQ(app.aurel->proxyCamera()->leftEyeViewMatrix.get(), app.camera.leftViewMatrix);
    const QImage turned = grabFresh(app);
    ASSERT_FALSE(turned.isNull()) << "no frames after the turn";
    EXPECT_GT(changedShare(before, turned), 0.02) << "turning the camera should change what the view shows";

    // Button 0 runs the first command the program offers: "Load Model", which
    // brings the model back in place of the photograph.
    auto* imageButton = app.window.cameraControl->findChild<QPushButton*>("imageButton");
    ASSERT_NE(imageButton, nullptr);
    sendMousePress(imageButton, imageButton->rect().center());
    sendMouseRelease(imageButton, imageButton->rect().center());
    ASSERT_EQ(app.aurel->viewMode(), all::ViewMode::StereoImage);
    ASSERT_TRUE(daemon.send(FakeSpacenavd::press(0)));
    EXPECT_TRUE(waitUntil([&] { return app.aurel->viewMode() == all::ViewMode::Model; }));
    EXPECT_EQ(modelDialogs, 1);
    EXPECT_EQ(photoDialogs, 0);

    // The daemon goes away in the middle of a motion.
    ASSERT_TRUE(daemon.send(FakeSpacenavd::motion({0, 0, 0, 0, 350, 0})));
    daemon.dropClient();
    EXPECT_TRUE(waitUntil([&] { return !log.warnings().isEmpty(); }, 10000));
    EXPECT_EQ(log.warnings().size(), 1) << log.warnings().join('\n').toStdString();

    // The mouse still orbits the camera.
    QWindow* view = app.window.renderWindow;
    const glm::vec4 eye = app.camera.transform[3];
    sendMouseDrag(view, {100, 100}, {160, 120}, 4);
    EXPECT_GT(glm::length(app.camera.transform[3] - eye), 0.1f);
    EXPECT_EQ(log.warnings().size(), 1);
}

TEST(VulkanApplicationSpacenavTest, WithoutADaemonTheProgramStartsAsUsual) {
    QTemporaryDir directory;
    qputenv("SPNAV_SOCKET", (directory.path() + "/nobody-listens.sock").toUtf8());
    MessageCapture log;
    VulkanProgramUnderTest t;
    EXPECT_FALSE(t.app.navlib.isConnected());
    EXPECT_TRUE(waitForView(t.app));
    EXPECT_FALSE(grabFresh(t.app).isNull()) << "the program renders without SpaceMouse support";
    ASSERT_EQ(log.infos().size(), 1);
    EXPECT_TRUE(log.infos()[0].contains("SpaceMouse support is off"));
    EXPECT_TRUE(log.warnings().isEmpty());
}

} // namespace

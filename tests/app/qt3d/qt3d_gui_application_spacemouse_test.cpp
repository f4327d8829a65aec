// The application object with the test navigation library on the library
// search path, as on a machine with a SpaceMouse driver.
#include "app/common/spacemouse/fake_navlib_client.h"
#include "app/common/spacemouse/message_capture.h"
#include "common/camera_control.h"
#include "program_under_test.h"
#include "support/qt_input.h"

#include <QAction>
#include <QSignalSpy>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace {

TEST(Qt3DGuiApplicationSpaceMouseTest, LoadModelIsOfferedAsACommand) {
    const FakeNavlibHooks* driver = fakeNavlib();
    ASSERT_NE(driver, nullptr) << "the test library was not loaded by name";
    ProgramUnderTest t;
    all::Qt3DGuiApplication& app = t.app;

    ASSERT_TRUE(app.navlib.isConnected());
    const FakeNavlibState& state = *driver->state();
    EXPECT_EQ(state.profile, "Concord");
    ASSERT_TRUE(state.tree.has_value());
    // One category per command, in the order they were added.
    ASSERT_EQ(state.tree->children.size(), 2u);
    EXPECT_EQ(state.tree->children[0].children.at(0).id, "Load Model");
    EXPECT_EQ(state.tree->children[1].children.at(0).id, "Open Photo");
    EXPECT_EQ(state.activeSet, "Default");

    ASSERT_EQ(app.navlib.actions.size(), 2);
    QAction* loadModel = app.navlib.actions.first();
    EXPECT_EQ(loadModel->text(), "Load Model");
    EXPECT_EQ(loadModel->parent(), app.window.cameraControl);
    EXPECT_EQ(app.navlib.actions.at(1), app.openPhotoAction);
}

TEST(Qt3DGuiApplicationSpaceMouseTest, ScriptedViewWritesMoveTheCamera) {
    const FakeNavlibHooks* driver = fakeNavlib();
    ASSERT_NE(driver, nullptr);
    ProgramUnderTest t;
    all::Qt3DGuiApplication& app = t.app;
    ASSERT_TRUE(testing_support::waitUntil([&] { return app.window.isVisible(); }));
    QSignalSpy viewChanged(&app.camera, &all::StereoCamera::OnViewChanged);

    // A short fly-in along +Z, looking down -Z from in front of the origin.
    for (int step = 0; step < 5; ++step) {
        NlValue value{};
        value.type = NL_MATRIX;
        const double frame[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 1, 10.0 - step, 1};
        std::copy(std::begin(frame), std::end(frame), value.matrix);
        ASSERT_EQ(driver->write("view.affine", &value), NL_OK);
        EXPECT_EQ(app.camera.transform[3], glm::vec4(0, 1, 10.0f - step, 1));
        testing_support::processEventsFor(20);
    }
    EXPECT_EQ(viewChanged.count(), 5);
    // The eye views follow: the origin lies 6 units straight ahead of the centre eye, 1 below.
    const glm::vec4 origin = app.camera.centerViewMatrix * glm::vec4(0, 0, 0, 1);
    EXPECT_NEAR(origin.x, 0.0f, 1e-5f);
    EXPECT_NEAR(origin.y, -1.0f, 1e-5f);
    EXPECT_NEAR(origin.z, -6.0f, 1e-5f);

    // The mouse orbit takes over again at its next step, from where the SpaceMouse left the camera.
    const glm::vec3 flown(app.camera.transform[3]);
    QWindow* view = app.window.renderWindow;
    testing_support::sendMousePress(view, {9, 10});
    testing_support::sendMouseMove(view, {10, 10});
    testing_support::sendMouseMove(view, {11, 10});
    EXPECT_NEAR(glm::length(glm::vec3(app.camera.transform[3])), app.camera.radius, 1e-3f);
    EXPECT_NEAR(app.camera.radius, glm::length(flown), 1e-4f);
    EXPECT_LT(glm::distance(glm::vec3(app.camera.transform[3]), flown), 0.1f)
        << "one pixel of drag turns the camera by 0.01 radian, it does not jump";
}

TEST(Qt3DGuiApplicationSpaceMouseTest, TheLoadModelCommandRunsTheAction) {
    const FakeNavlibHooks* driver = fakeNavlib();
    ASSERT_NE(driver, nullptr);
    ProgramUnderTest t;
    int dialogs = 0;
    t.app.openModelDialog = [&] {
        ++dialogs;
        return QString(); // cancelled
    };

    const auto runCommand = [&](const QByteArray& id) {
        NlValue value{};
        value.type = NL_STRING;
        value.string = {id.constData(), static_cast<size_t>(id.size())};
        return driver->write("commands.activeCommand", &value);
    };
    EXPECT_EQ(runCommand(""), NL_OK);
    EXPECT_EQ(runCommand("load model"), NL_OK);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(runCommand("Load Model"), NL_OK);
    EXPECT_EQ(dialogs, 1);

    int photoDialogs = 0;
    t.app.openPhotoDialog = [&] {
        ++photoDialogs;
        return QString();
    };
    EXPECT_EQ(runCommand("Open Photo"), NL_OK);
    EXPECT_EQ(photoDialogs, 1);
    EXPECT_EQ(dialogs, 1);
}

// A driver that refuses the command costs the user that command, not the program.
TEST(Qt3DGuiApplicationSpaceMouseTest, ARefusedCommandStillStartsTheProgram) {
    const FakeNavlibHooks* driver = fakeNavlib();
    ASSERT_NE(driver, nullptr);
    driver->reset();
    driver->failWritesTo("commands.tree", 0x80004005L);
    MessageCapture log;
    {
        ProgramUnderTest t;
        all::Qt3DGuiApplication& app = t.app;
        EXPECT_TRUE(app.navlib.isConnected());
        EXPECT_TRUE(app.navlib.actions.isEmpty());
        EXPECT_TRUE(app.navlib.commandSet.GetChildren().empty());
        // One warning per command refused: "Load Model" and "Open Photo".
        EXPECT_EQ(log.warnings().size(), 2) << log.warnings().join('\n').toStdString();
        EXPECT_TRUE(testing_support::waitUntil([&] { return app.window.isVisible(); }));
    }
    driver->reset();
}

} // namespace

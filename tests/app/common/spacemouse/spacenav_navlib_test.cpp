// Our libTDxNavLib.so over a fake spacenavd: the program's own bridge, the
// real library found by name, libspnav, and a daemon at a temporary socket.
#include "common/orbital_stereo_camera.h"
#include "common/spacemouse_navlib.h"
#include "camera_motion.h"
#include "fake_spacenavd.h"
#include "message_capture.h"
#include "support/qt_input.h"

#include <QAction>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>

namespace {

using spacenav::Event;

// The centre of the extents the navigation model reports for the showroom.
const glm::vec3 kPivot(0.0f, 0.75f, 0.0f);
// A motion sent after the events under test: once it has moved the camera, the
// library has handled everything sent before it.
const std::array<int, 6> kSentinel{0, 0, -350, 0, 0, 0};

bool nearly(const glm::mat4& a, const glm::mat4& b) {
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            if (std::abs(a[column][row] - b[column][row]) > 1e-4f)
                return false;
    return true;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class SpacenavNavlibTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(directory.isValid());
        qputenv("XDG_CONFIG_HOME", (directory.path() + "/config").toUtf8());
        daemon.emplace((directory.path() + "/spnav.sock").toStdString());
        // Level, ten units in front of the pivot, looking at it down -Z.
        camera.transform = glm::translate(glm::mat4(1.0f), kPivot + glm::vec3(0.0f, 0.0f, 10.0f));
    }
    void TearDown() override {
        navlib.reset();
        daemon.reset();
    }

    void writeButtonMap(const QByteArray& text) {
        QDir().mkpath(directory.path() + "/config/duoscope");
        QFile file(directory.path() + "/config/duoscope/spacemouse.conf");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    void connect() {
        navlib.emplace(&camera);
        ASSERT_TRUE(navlib->isConnected());
        ASSERT_TRUE(daemon->waitForConnections(1));
        navlib->addAction(&loadModel);
    }

    // Sends the events and runs the event loop until the library has handled them.
    void sendAndSettle(std::initializer_list<Event> events) {
        for (const Event& event : events)
            ASSERT_TRUE(daemon->send(event));
        settle();
    }
    // Runs the event loop until the library has read all that was sent, then
    // sends the sentinel (a step of its own, as nothing else is waiting) and
    // runs it until the sentinel has moved the camera exactly as it must. The
    // camera is then put back where the events under test left it.
    void settle() {
        ASSERT_TRUE(testing_support::waitUntil([&] { return daemon->allRead(); }));
        const glm::mat4 settled = camera.transform;
        const glm::mat4 moved(spacenav::moveCamera(glm::dmat4(settled), glm::dvec3(kPivot),
                                                   spacenav::toViewMotion(kSentinel)));
        ASSERT_TRUE(daemon->send(FakeSpacenavd::motion(kSentinel)));
        ASSERT_TRUE(testing_support::waitUntil([&] { return nearly(camera.transform, moved); }))
            << "the sentinel motion did not move the camera";
        camera.transform = settled;
    }

    QTemporaryDir directory;
    std::optional<FakeSpacenavd> daemon;
    all::OrbitalStereoCamera camera;
    QAction loadModel{"Load Model"};
    std::optional<SpacemouseNavlib> navlib;
};

void expectNear(const glm::mat4& actual, const glm::mat4& expected) {
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_NEAR(actual[column][row], expected[column][row], 1e-4f)
                << "element " << column << "," << row;
}

TEST_F(SpacenavNavlibTest, TwistingTurnsTheCameraAboutThePivotAtNinetyDegreesPerSecond) {
    connect();
    const glm::mat4 start = camera.transform;
    // Ten events at full deflection about the vertical axis: a sixth of a second at 60 Hz.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(daemon->send(FakeSpacenavd::motion({0, 0, 0, 0, 350, 0})));
    settle();

    // The model turns clockwise seen from above, so the camera goes round it anticlockwise by 15 degrees.
    const glm::mat4 turn = glm::translate(glm::mat4(1.0f), kPivot) *
                           glm::rotate(glm::mat4(1.0f), glm::radians(15.0f), glm::vec3(0, 1, 0)) *
                           glm::translate(glm::mat4(1.0f), -kPivot);
    expectNear(camera.transform, turn * start);
    EXPECT_NEAR(glm::length(glm::vec3(camera.transform[3]) - kPivot), 10.0f, 1e-4f);
}

TEST_F(SpacenavNavlibTest, AxisSignsDeadZoneAndTranslationInViewSpace) {
    struct Case {
        const char* what;
        std::array<int, 6> axes;
        glm::vec3 eyeMovesBy; // in world space, from (0, 0.75, 10) looking down -Z
    };
    // Full deflection moves the camera a sixtieth of its distance to the pivot per event.
    const float step = 10.0f / 60.0f;
    const Case cases[] = {
        {"inside the dead zone", {1, -1, 1, 1, -1, 1}, {0, 0, 0}},
        {"cap right: the model goes right", {350, 0, 0, 0, 0, 0}, {-step, 0, 0}},
        {"cap up: the model goes up", {0, 350, 0, 0, 0, 0}, {0, -step, 0}},
        {"cap pushed away: the model goes away", {0, 0, 350, 0, 0, 0}, {0, 0, step}},
        {"half deflection", {175, 0, 0, 0, 0, 0}, {-step / 2, 0, 0}},
    };
    connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const glm::mat4 start = glm::translate(glm::mat4(1.0f), kPivot + glm::vec3(0.0f, 0.0f, 10.0f));
        camera.transform = start;
        sendAndSettle({FakeSpacenavd::motion(c.axes), FakeSpacenavd::motion({0, 0, 0, 0, 0, 0})});
        expectNear(camera.transform, glm::translate(glm::mat4(1.0f), c.eyeMovesBy) * start);
    }
}

TEST_F(SpacenavNavlibTest, ButtonsRunCommandsThroughTheMappingFile) {
    struct Case {
        const char* what;
        QByteArray file; // empty: no file at all
        std::vector<int> presses;
        int loadModelRuns;
        int warnings;
    };
    const Case cases[] = {
        {"without a file, button 0 runs the first command", "", {0, 1, 2}, 1, 0},
        {"a mapped button", "1 = Load Model\n", {0, 1}, 2, 0},
        {"an unknown id is logged once and ignored", "0 = Reset View\n", {0, 0}, 0, 1},
        {"bad lines are warned about once each, the rest applies",
         "# buttons\n\nfoo\n3 =\n-1 = Load Model\n999 = Load Model\n2=Load Model # left\n",
         {2},
         1,
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(directory.path() + "/config/duoscope/spacemouse.conf");
        if (!c.file.isEmpty())
            writeButtonMap(c.file);
        MessageCapture log;
        navlib.reset();
        const int before = daemon->connections();
        navlib.emplace(&camera);
        ASSERT_TRUE(daemon->waitForConnections(before + 1));
        navlib->addAction(&loadModel);
        QSignalSpy triggered(&loadModel, &QAction::triggered);
        for (int button : c.presses) {
            ASSERT_TRUE(daemon->send(FakeSpacenavd::press(button)));
            Event release = FakeSpacenavd::press(button);
            release.kind = spacenav::EventKind::Release;
            ASSERT_TRUE(daemon->send(release));
        }
        settle();
        EXPECT_EQ(triggered.count(), c.loadModelRuns);
        EXPECT_EQ(log.warnings().size(), c.warnings) << log.warnings().join('\n').toStdString();
    }
}

TEST_F(SpacenavNavlibTest, MalformedAndSplitMessagesAreDroppedOrJoined) {
    connect();
    QSignalSpy triggered(&loadModel, &QAction::triggered);
    const glm::mat4 start = camera.transform;

    std::vector<std::byte> bytes;
    const auto append = [&](const Event& event) {
        const auto message = spacenav::encodeMessage(event);
        bytes.insert(bytes.end(), message.begin(), message.end());
    };
    append(FakeSpacenavd::press(0));
    bytes[0] = std::byte{7}; // a kind no client uses
    append(FakeSpacenavd::press(0));
    bytes[spacenav::kMessageSize + 4] = std::byte{0xff}; // button number out of range
    append(FakeSpacenavd::motion({350, 0, 0, 0, 0, 0}));
    // The motion arrives in three pieces, with the event loop running in between.
    const std::span<const std::byte> all(bytes);
    const std::size_t motionAt = 2 * spacenav::kMessageSize;
    const auto read = [&] { return testing_support::waitUntil([&] { return daemon->allRead(); }); };
    ASSERT_TRUE(daemon->sendBytes(all.first(motionAt + 5)));
    ASSERT_TRUE(read());
    ASSERT_TRUE(daemon->sendBytes(all.subspan(motionAt + 5, 20)));
    ASSERT_TRUE(read());
    ASSERT_TRUE(daemon->sendBytes(all.subspan(motionAt + 25)));
    settle();

    EXPECT_EQ(triggered.count(), 0);
    expectNear(camera.transform, glm::translate(glm::mat4(1.0f), glm::vec3(-10.0f / 60.0f, 0, 0)) * start);

    // Half a message, then the daemon hangs up: the half is never used.
    MessageCapture log;
    const auto half = spacenav::encodeMessage(FakeSpacenavd::motion({0, 350, 0, 0, 0, 0}));
    ASSERT_TRUE(daemon->sendBytes(std::span(half).first(20)));
    ASSERT_TRUE(read());
    const glm::mat4 before = camera.transform;
    daemon->dropClient();
    // The hang-up is handled once it is warned about; the half went with the connection.
    ASSERT_TRUE(testing_support::waitUntil([&] { return !log.warnings().isEmpty(); }));
    EXPECT_EQ(camera.transform, before);
    EXPECT_EQ(log.warnings().size(), 1);
}

TEST_F(SpacenavNavlibTest, TheDaemonGoingAwayMidMotionWarnsOnceAndReconnectsCalmly) {
    connect();
    MessageCapture log;
    ASSERT_TRUE(daemon->send(FakeSpacenavd::motion({0, 0, 0, 0, 350, 0})));
    ASSERT_TRUE(testing_support::waitUntil([&] { return camera.transform[3].x != 0.0f; }));
    ASSERT_TRUE(daemon->send(FakeSpacenavd::motion({0, 0, 0, 0, 350, 0})));
    daemon->dropClient();

    // While the daemon is away the program idles: no busy loop, no new warnings, no hurried reconnect.
    const double cpuBefore = cpuSeconds();
    testing_support::processEventsFor(2000);
    EXPECT_LT(cpuSeconds() - cpuBefore, 0.5) << "the event loop should sleep while waiting";
    EXPECT_EQ(log.warnings().size(), 1) << log.warnings().join('\n').toStdString();
    EXPECT_EQ(daemon->connections(), 1) << "no second attempt within the first seconds";

    // The daemon is still listening: the library finds it again within a few seconds and moves on.
    ASSERT_TRUE(testing_support::waitUntil([&] { return daemon->connections() == 2; }, 6000));
    const glm::mat4 before = camera.transform;
    sendAndSettle({FakeSpacenavd::motion({350, 0, 0, 0, 0, 0})});
    EXPECT_NE(camera.transform, before);
    EXPECT_EQ(log.warnings().size(), 1);
    EXPECT_TRUE(log.infos().join('\n').contains("again"));
}

// A command may open a modal dialog from inside the library's dispatch; the
// dialog's event loop must not call into the library again, and what arrived
// meanwhile is handled once the command returns.
TEST_F(SpacenavNavlibTest, ACommandWithItsOwnEventLoopDoesNotReenterTheLibrary) {
    connect();
    glm::mat4 duringDialog{0.0f};
    QObject::connect(&loadModel, &QAction::triggered, [&] {
        const glm::mat4 atStart = camera.transform;
        ASSERT_TRUE(daemon->send(FakeSpacenavd::motion({350, 0, 0, 0, 0, 0})));
        // The motion is waiting on the socket from now on, so every pass of the
        // dialog's loop would hand it to a library that takes it.
        for (int pass = 0; pass < 20; ++pass)
            QCoreApplication::processEvents();
        duringDialog = camera.transform;
        EXPECT_EQ(duringDialog, atStart) << "the library was entered again from the dialog's event loop";
    });
    const glm::mat4 start = camera.transform;
    ASSERT_TRUE(daemon->send(FakeSpacenavd::press(0)));
    ASSERT_TRUE(testing_support::waitUntil([&] { return duringDialog != glm::mat4(0.0f); }));
    settle();
    expectNear(camera.transform, glm::translate(glm::mat4(1.0f), glm::vec3(-10.0f / 60.0f, 0, 0)) * start);
}

TEST(SpacenavNavlibWithoutDaemonTest, SupportIsOffAndTheBridgeRunsAsUsual) {
    QTemporaryDir directory;
    qputenv("SPNAV_SOCKET", (directory.path() + "/nobody-listens.sock").toUtf8());
    MessageCapture log;
    all::OrbitalStereoCamera camera;
    SpacemouseNavlib navlib(&camera);
    EXPECT_FALSE(navlib.isConnected());
    ASSERT_EQ(log.infos().size(), 1);
    EXPECT_TRUE(log.infos()[0].contains("SpaceMouse support is off"));
    EXPECT_TRUE(log.warnings().isEmpty());
}

} // namespace

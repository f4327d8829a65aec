// Our libTDxNavLib.so against daemons that misbehave: one that stalls in the
// middle of the version handshake, one that hangs up, one that floods the
// socket and one that sends values no device can. The program's own bridge
// starts it, as the viewers do; start-up stays within a second, no signal
// reaches the process, no descriptor is left behind, and the camera stays
// finite.
#include "camera_motion.h"
#include "common/orbital_stereo_camera.h"
#include "common/spacemouse_navlib.h"
#include "fake_spacenavd.h"
#include "message_capture.h"
#include "support/qt_input.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Longer than any start-up may take: a client that waits for an answer is
// let go by then, so that the test fails instead of hanging.
constexpr auto kHoldAtMost = 5s;

// A daemon at a UNIX socket that takes connections and misbehaves on each.
class HostileDaemon {
public:
    enum class Manner {
        // Reads the version request and never answers.
        StallsBeforeTheAnswer,
        // Sends two bytes of its four-byte answer, then nothing.
        StallsInTheAnswer,
        // Hangs up as soon as it has taken the connection.
        ClosesAtOnce,
        // Reads the version request, then hangs up.
        ClosesAfterTheRequest,
    };

    HostileDaemon(const std::string& path, Manner manner)
        : socketPath(path)
        , manner(manner) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        ::unlink(path.c_str());
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, 4) != 0 || ::pipe2(wake, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot listen at " + path);
        ::setenv("SPNAV_SOCKET", path.c_str(), 1);
        thread = std::thread([this] { serve(); });
    }
    ~HostileDaemon() {
        const char stop = 0;
        (void)!::write(wake[1], &stop, 1);
        thread.join();
        for (const Held& held : helds)
            ::close(held.fd);
        ::close(listener);
        ::close(wake[0]);
        ::close(wake[1]);
        ::unlink(socketPath.c_str());
    }

    void setManner(Manner next) { manner = next; }

    // Waits until the daemon has dealt with `count` connections in all.
    bool waitForConnections(int count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return handled >= count; });
    }
    int connections() {
        std::lock_guard lock(mutex);
        return handled;
    }
    // Waits until every connection it held has been closed by its client.
    bool waitUntilNoneHeld() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return heldCount == 0; });
    }

private:
    struct Held {
        int fd;
        Clock::time_point until;
    };

    void serve() {
        for (;;) {
            // Connections held past their time are let go, as a client that
            // blocked on them would then be; so are those the client closed.
            const Clock::time_point now = Clock::now();
            std::vector<pollfd> fds{{wake[0], POLLIN, 0}, {listener, POLLIN, 0}};
            for (const Held& held : helds)
                fds.push_back({held.fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 50) < 0)
                continue;
            if (fds[0].revents)
                return;
            std::vector<Held> kept;
            for (std::size_t i = 0; i < helds.size(); ++i) {
                char byte = 0;
                const bool gone = (fds[2 + i].revents & (POLLIN | POLLHUP | POLLERR)) &&
                                  ::recv(helds[i].fd, &byte, 1, MSG_DONTWAIT) <= 0;
                if (gone || helds[i].until <= now)
                    ::close(helds[i].fd);
                else
                    kept.push_back(helds[i]);
            }
            const bool released = kept.size() != helds.size();
            helds = std::move(kept);
            if (released) {
                std::lock_guard lock(mutex);
                heldCount = int(helds.size());
                changed.notify_all();
            }
            if (!(fds[1].revents & POLLIN))
                continue;
            const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            misbehave(client);
            std::lock_guard lock(mutex);
            ++handled;
            heldCount = int(helds.size());
            changed.notify_all();
        }
    }

    void misbehave(int client) {
        const Manner now = manner.load();
        if (now == Manner::ClosesAtOnce) {
            ::close(client);
            return;
        }
        // The request is one word; a client that sent none is served all the same.
        pollfd request{client, POLLIN, 0};
        std::uint32_t word = 0;
        if (::poll(&request, 1, 1000) == 1)
            (void)!::recv(client, &word, sizeof word, MSG_DONTWAIT);
        if (now == Manner::ClosesAfterTheRequest) {
            ::close(client);
            return;
        }
        if (now == Manner::StallsInTheAnswer) {
            const std::uint32_t answer = spacenav::kProtocolRequestTag | spacenav::kProtocolVersion;
            (void)!::send(client, &answer, 2, MSG_NOSIGNAL);
        }
        helds.push_back({client, Clock::now() + kHoldAtMost});
    }

    std::string socketPath;
    std::atomic<Manner> manner;
    int listener = -1;
    int wake[2] = {-1, -1};
    std::vector<Held> helds; // the serving thread's alone
    std::mutex mutex;
    std::condition_variable changed;
    int handled = 0;
    int heldCount = 0;
    std::thread thread;
};

int openDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size());
}

bool isFinite(const glm::mat4& matrix) {
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            if (!std::isfinite(matrix[column][row]))
                return false;
    return true;
}

struct MannerCase {
    const char* name;
    HostileDaemon::Manner manner;
    // The warning the library gives once the daemon's behaviour shows, if any.
    const char* warning;
};

class HostileDaemonTest : public testing::TestWithParam<MannerCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(directory.isValid());
        qputenv("XDG_CONFIG_HOME", (directory.path() + "/config").toUtf8());
        camera.transform = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.75f, 10.0f));
    }
    std::string socketPath() const { return (directory.path() + "/spnav.sock").toStdString(); }

    QTemporaryDir directory;
    all::OrbitalStereoCamera camera;
};

TEST_P(HostileDaemonTest, StartUpIsQuickAndTheProgramCarriesOn) {
    const MannerCase& c = GetParam();
    HostileDaemon daemon(socketPath(), c.manner);
    MessageCapture log;
    const glm::mat4 start = camera.transform;

    const Clock::time_point before = Clock::now();
    std::optional<SpacemouseNavlib> navlib(std::in_place, &camera);
    const auto took = Clock::now() - before;
    EXPECT_LT(took, 1s) << "start-up took "
                        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    ASSERT_TRUE(daemon.waitForConnections(1));

    if (c.warning) {
        // A daemon that hung up or stopped halfway is noticed by the event loop, once.
        EXPECT_TRUE(testing_support::waitUntil(
            [&] { return log.warnings().filter(QLatin1String(c.warning)).size() == 1; }, 5000))
            << log.warnings().join('\n').toStdString();
    }
    EXPECT_EQ(camera.transform, start);
    navlib.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Manners, HostileDaemonTest,
    testing::Values(
        // A daemon that says nothing is an old one: it may still send events.
        MannerCase{"stalls_before_the_answer", HostileDaemon::Manner::StallsBeforeTheAnswer, nullptr},
        MannerCase{"stalls_in_the_answer", HostileDaemon::Manner::StallsInTheAnswer,
                   "the daemon did not finish its answer"},
        // Hanging up at once may come before or after the request is sent:
        // either the connection is refused or it ends at once, without a signal.
        MannerCase{"closes_at_once", HostileDaemon::Manner::ClosesAtOnce, nullptr},
        MannerCase{"closes_after_the_request", HostileDaemon::Manner::ClosesAfterTheRequest,
                   "the daemon closed it"}),
    [](const testing::TestParamInfo<MannerCase>& info) { return std::string(info.param.name); });

TEST_F(HostileDaemonTest, HundredConnectionsLeaveNoDescriptorBehind) {
    HostileDaemon daemon(socketPath(), HostileDaemon::Manner::ClosesAtOnce);
    const HostileDaemon::Manner manners[] = {
        HostileDaemon::Manner::ClosesAtOnce, HostileDaemon::Manner::ClosesAfterTheRequest,
        HostileDaemon::Manner::StallsInTheAnswer, HostileDaemon::Manner::StallsBeforeTheAnswer};
    // The first round loads the library and Qt's own pieces.
    {
        SpacemouseNavlib warm(&camera);
        ASSERT_TRUE(daemon.waitForConnections(1));
    }
    const int before = openDescriptors();
    for (int round = 0; round < 100; ++round) {
        daemon.setManner(manners[round % 4]);
        const int seen = daemon.connections();
        SpacemouseNavlib navlib(&camera);
        ASSERT_TRUE(daemon.waitForConnections(seen + 1)) << "round " << round;
        // What the daemon did is already on the socket: the library sees it now.
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(daemon.waitUntilNoneHeld());
    EXPECT_EQ(openDescriptors(), before);
}

// One event at the axes' extremes moves the view as full deflection does.
TEST(HostileDaemonValues, AxesAreClampedToTheDevicesRange) {
    const std::array<int, 6> extremes[] = {{INT_MAX, 0, 0, 0, 0, 0},
                                           {INT_MIN, 0, 0, 0, 0, 0},
                                           {0, 0, 0, 0, INT_MAX, 0},
                                           {0, 0, 0, INT_MIN, 0, 0}};
    for (const std::array<int, 6>& axes : extremes) {
        std::array<int, 6> full{};
        for (std::size_t i = 0; i < axes.size(); ++i)
            full[i] = axes[i] == INT_MAX   ? spacenav::kFullDeflection
                      : axes[i] == INT_MIN ? -spacenav::kFullDeflection
                                           : 0;
        const spacenav::ViewMotion extreme = spacenav::toViewMotion(axes);
        const spacenav::ViewMotion device = spacenav::toViewMotion(full);
        EXPECT_EQ(extreme.translation, device.translation);
        EXPECT_EQ(extreme.rotation, device.rotation);
    }
}

// A flood of events at the axes' extremes, far more than one dispatch reads:
// the program keeps answering (a button pressed after it still runs its
// command), every view the camera takes is finite, and a view out of range is
// dropped with one warning.
TEST_F(HostileDaemonTest, AFloodOfExtremeValuesLeavesTheCameraFinite) {
    FakeSpacenavd daemon(socketPath());
    QAction loadModel(QStringLiteral("Load Model"));
    MessageCapture log;
    SpacemouseNavlib navlib(&camera);
    ASSERT_TRUE(navlib.isConnected());
    ASSERT_TRUE(daemon.waitForConnections(1));
    navlib.addAction(&loadModel);

    bool everNonFinite = false;
    QObject::connect(&camera, &all::StereoCamera::OnViewChanged,
                     [&] { everNonFinite = everNonFinite || !isFinite(camera.transform); });

    std::vector<std::byte> flood;
    constexpr int kEvents = 100000;
    for (int i = 0; i < kEvents; ++i) {
        const int sign = i % 2 ? 1 : -1;
        const auto message = spacenav::encodeMessage(
            FakeSpacenavd::motion({INT_MAX, INT_MAX, INT_MIN, sign * INT_MAX, INT_MIN, INT_MAX}));
        flood.insert(flood.end(), message.begin(), message.end());
    }
    const auto press = spacenav::encodeMessage(FakeSpacenavd::press(0));
    flood.insert(flood.end(), press.begin(), press.end());

    QSignalSpy triggered(&loadModel, &QAction::triggered);
    // Written from a thread of its own: the socket fills faster than it is read.
    std::thread writer([&] { daemon.sendBytes(flood); });
    const bool answered = triggered.wait(60000);
    writer.join();

    EXPECT_TRUE(answered) << "the button after the flood ran its command";
    EXPECT_FALSE(everNonFinite);
    EXPECT_TRUE(isFinite(camera.transform));
    // The camera's floats ran out long before the flood did.
    EXPECT_EQ(log.warnings().filter(QStringLiteral("out of range")).size(), 1)
        << log.warnings().join('\n').toStdString();
}

} // namespace

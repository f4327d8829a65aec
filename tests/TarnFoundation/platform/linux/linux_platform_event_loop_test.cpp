/*
 * Exercises the Linux event loop with real sockets and timers: which notifier a ready socket
 * activates, when a wait blocks, and how wake-ups end it. Tests write to the remote end of a
 * socket pair and watch the local end; readiness passes from the loop through the postman to the
 * notifier's activated signal. A timeout of 0 polls, while -1 waits until something happens. The
 * last test uses a whole application instead of the fixture.
 */
#include "TarnFoundation/core_application.h"
#include "TarnFoundation/platform/linux/linux_platform_event_loop.h"
#include "TarnFoundation/platform/linux/linux_platform_timer.h"
#include "TarnFoundation/postman.h"
#include "TarnFoundation/socket_notifier.h"
#include "TarnFoundation/timer.h"

// From the tests folder, not the library.
#include "TarnFoundation/log_capture.h"

#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using TarnFoundation::LinuxPlatformEventLoop;
using TarnFoundation::LinuxPlatformTimer;
using TarnFoundation::SocketNotifier;
using TarnFoundation::Timer;
using testing::HasSubstr;

namespace {

// A loop with a postman, a connected socket pair and a timer the test can use
// as a clock that always ends a wait.
class LinuxPlatformEventLoopTest : public testing::Test {
protected:
    void SetUp() override {
        // Non-blocking, so that a read from an empty socket returns instead of hanging the test.
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, m_fds), 0);
        m_loop = std::make_unique<LinuxPlatformEventLoop>();
        m_loop->setPostman(&m_postman);
    }
    void TearDown() override {
        // The loop goes first, while the descriptors it may still watch are open and the postman
        // it points to is alive.
        m_loop.reset();
        ::close(m_fds[0]);
        ::close(m_fds[1]);
    }

    int local() const { return m_fds[0]; }
    int remote() const { return m_fds[1]; }
    void sendByte() { ASSERT_EQ(::write(remote(), "x", 1), 1); }

    // Its factory is installed when the fixture is constructed, before SetUp makes the loop, so
    // the loop's messages land here.
    LogCapture m_logs;
    TarnFoundation::Postman m_postman;
    std::unique_ptr<LinuxPlatformEventLoop> m_loop;
    // Stays -1 if socketpair fails; TearDown still runs then, and closing -1 only returns an
    // error.
    int m_fds[2] = {-1, -1};
};

} // namespace

TEST_F(LinuxPlatformEventLoopTest, ReadNotifierFiresWhenItsSocketBecomesReadable) {
    SocketNotifier notifier(local(), SocketNotifier::Type::Read);
    int activations = 0;
    notifier.activated.connect([&](int socket) {
        EXPECT_EQ(socket, local());
        ++activations;
        // Takes out the one byte that was sent, so the socket is no longer readable when the last
        // wait looks at it.
        char byte;
        (void)::read(socket, &byte, 1);
    });
    ASSERT_TRUE(m_loop->registerNotifier(&notifier));

    // Nothing has been sent yet, so registering alone must not activate the notifier.
    m_loop->waitForEvents(0);
    EXPECT_EQ(activations, 0);
    sendByte();
    m_loop->waitForEvents(-1);
    EXPECT_EQ(activations, 1);
    m_loop->waitForEvents(0);
    EXPECT_EQ(activations, 1) << "drained: no further readiness";
    EXPECT_TRUE(m_loop->unregisterNotifier(&notifier));
}

TEST_F(LinuxPlatformEventLoopTest, SecondNotifierOfTheSameTypeFailsAndTheFirstStays) {
    SocketNotifier first(local(), SocketNotifier::Type::Read);
    SocketNotifier second(local(), SocketNotifier::Type::Read);
    SocketNotifier writer(local(), SocketNotifier::Type::Write);
    int firstCalls = 0;
    int secondCalls = 0;
    first.activated.connect([&](int) { ++firstCalls; });
    second.activated.connect([&](int) { ++secondCalls; });

    ASSERT_TRUE(m_loop->registerNotifier(&first));
    EXPECT_FALSE(m_loop->registerNotifier(&second));
    // Removal goes by the notifier object, not just by socket and type: second matches first in
    // both and is still refused.
    EXPECT_FALSE(m_loop->unregisterNotifier(&second)) << "the slot holds another notifier";
    EXPECT_TRUE(m_loop->registerNotifier(&writer)) << "another type on the same socket is fine";
    EXPECT_TRUE(m_loop->unregisterNotifier(&writer));

    sendByte();
    m_loop->waitForEvents(-1);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_TRUE(m_loop->unregisterNotifier(&first));
    // The slot was emptied by the line before, so a repeated removal reports false.
    EXPECT_FALSE(m_loop->unregisterNotifier(&first));
}

TEST_F(LinuxPlatformEventLoopTest, NegativeOrClosedSocketsAreRefusedWithAMessage) {
    SocketNotifier negative(-3, SocketNotifier::Type::Read);
    EXPECT_FALSE(m_loop->registerNotifier(&negative));
    EXPECT_THAT(m_logs.text(),
                HasSubstr("linux warning: Attempting to register invalid notifier socket = -3"));

    // Yields a descriptor number that is not negative but no longer open. It therefore passes the
    // check that catches -3 and fails later, with an error instead of a warning.
    const int closed = ::dup(local());
    ::close(closed);
    SocketNotifier stale(closed, SocketNotifier::Type::Read);
    EXPECT_FALSE(m_loop->registerNotifier(&stale));
    EXPECT_THAT(m_logs.text(), HasSubstr("linux error: Failed to register notifier for socket = " +
                                         std::to_string(closed) + ". Error = "));
}

TEST_F(LinuxPlatformEventLoopTest, WritableSocketWakesTheWriteNotifierAndHangUpTheReadNotifier) {
    SocketNotifier writer(local(), SocketNotifier::Type::Write);
    SocketNotifier reader(local(), SocketNotifier::Type::Read);
    int writes = 0;
    int reads = 0;
    writer.activated.connect([&](int) {
        ++writes;
        // An idle socket stays writable, so the writer takes itself out; otherwise it could end
        // the second unlimited wait before the hang-up is seen. This also shows that a handler may
        // unregister its own notifier while it is being called.
        m_loop->unregisterNotifier(&writer);
    });
    reader.activated.connect([&](int) { ++reads; });
    ASSERT_TRUE(m_loop->registerNotifier(&writer));
    ASSERT_TRUE(m_loop->registerNotifier(&reader));

    m_loop->waitForEvents(-1);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(reads, 0);

    ::shutdown(remote(), SHUT_WR);
    // The shutdown gives the local end an end-of-file, which counts as readable although no byte
    // was sent.
    m_loop->waitForEvents(-1);
    EXPECT_EQ(reads, 1) << "a closed peer is read readiness";
}

TEST_F(LinuxPlatformEventLoopTest, WithoutAPostmanReadinessIsDroppedWithAWarning) {
    m_loop->setPostman(nullptr);
    SocketNotifier notifier(local(), SocketNotifier::Type::Read);
    int activations = 0;
    notifier.activated.connect([&](int) { ++activations; });
    ASSERT_TRUE(m_loop->registerNotifier(&notifier));
    sendByte();
    // The wait still ends, because the readiness is noticed and only its delivery is dropped.
    m_loop->waitForEvents(-1);
    EXPECT_EQ(activations, 0);
    EXPECT_THAT(m_logs.text(), HasSubstr("linux warning: No postman set. Cannot deliver events"));
    m_loop->unregisterNotifier(&notifier);
}

TEST_F(LinuxPlatformEventLoopTest, WaitWithZeroTimeoutAndNothingPendingReturnsAtOnce) {
    // Nothing is watched and nothing is due: a blocking wait would hang here.
    m_loop->waitForEvents(0);
    m_loop->waitForEvents(0);
}

TEST_F(LinuxPlatformEventLoopTest, WakeUpEndsAWaitAndAZeroWaitOnlyClearsIt) {
    Timer timer;
    // The fixture has no CoreApplication, so the timer depends on this platform timer to be driven
    // by the loop under test.
    auto platformTimer = m_loop->createPlatformTimer(&timer);
    int fired = 0;
    timer.timeout.connect([&] { ++fired; });
    timer.start(30ms);

    // Signalled: an unlimited wait returns at once, before the timer is due.
    m_loop->wakeUp();
    m_loop->waitForEvents(-1);
    EXPECT_EQ(fired, 0);

    // A zero wait clears the signal, so the next unlimited wait lasts until
    // the timer expires.
    m_loop->wakeUp();
    m_loop->waitForEvents(0);
    EXPECT_EQ(fired, 0);
    m_loop->waitForEvents(-1);
    EXPECT_EQ(fired, 1);
}

TEST_F(LinuxPlatformEventLoopTest, PendingReadinessIsDispatchedBeforeTheWakeUpIsLookedAt) {
    SocketNotifier notifier(local(), SocketNotifier::Type::Read);
    int activations = 0;
    notifier.activated.connect([&](int socket) {
        ++activations;
        char byte;
        (void)::read(socket, &byte, 1);
    });
    ASSERT_TRUE(m_loop->registerNotifier(&notifier));
    sendByte();
    m_loop->wakeUp();
    // Readiness and wake-up are both pending, and a single poll must still deliver the activation.
    // A loop that returned as soon as it saw the wake-up would leave the count at 0.
    m_loop->waitForEvents(0);
    EXPECT_EQ(activations, 1);
    m_loop->unregisterNotifier(&notifier);
}

TEST_F(LinuxPlatformEventLoopTest, TimerKeepsItsIdWhenReArmedAndDropsItWhenStopped) {
    Timer timer;
    auto owned = m_loop->createPlatformTimer(&timer);
    // The cast gives access to timerId(), which is 0 while the timer is not armed.
    auto* platformTimer = static_cast<LinuxPlatformTimer*>(owned.get());
    EXPECT_EQ(platformTimer->timerId(), 0);

    // 1500us is not a whole number of milliseconds and must still arm the timer.
    timer.start(1500us);
    const int id = platformTimer->timerId();
    EXPECT_NE(id, 0);
    // Changing the interval of a running timer re-arms it under the same id.
    timer.interval = 40ms;
    EXPECT_EQ(platformTimer->timerId(), id);
    timer.stop();
    EXPECT_EQ(platformTimer->timerId(), 0);
    timer.start();
    EXPECT_NE(platformTimer->timerId(), 0);
    // Stopping gave up the old id, and the restart must not get it back.
    EXPECT_NE(platformTimer->timerId(), id);
}

TEST(SocketNotifierTest, DestroyedNotifierLeavesTheApplicationsLoop) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0);
    {
        // Lives in an inner block so that the application is gone before the descriptors are
        // closed.
        TarnFoundation::CoreApplication app;
        auto notifier = std::make_unique<SocketNotifier>(fds[0], SocketNotifier::Type::Read);
        ASSERT_TRUE(app.eventLoop()->registerNotifier(notifier.get()));
        // Destroyed while still registered. The destructor has to free the slot, since a socket
        // takes only one read notifier and the replacement would otherwise be refused.
        notifier.reset();

        // The slot is free again, and readiness reaches only the new notifier.
        SocketNotifier replacement(fds[0], SocketNotifier::Type::Read);
        int activations = 0;
        // Leaves the byte unread, which does not matter because only one pass follows.
        replacement.activated.connect([&](int) { ++activations; });
        EXPECT_TRUE(app.eventLoop()->registerNotifier(&replacement));
        ASSERT_EQ(::write(fds[1], "x", 1), 1);
        app.processEvents(-1);
        EXPECT_EQ(activations, 1);
    }
    ::close(fds[0]);
    ::close(fds[1]);
}

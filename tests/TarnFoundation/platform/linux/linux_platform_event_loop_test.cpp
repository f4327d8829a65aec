/*
 * Checks the Linux event loop's handling of sockets, timers and wake-ups. Apart from the last
 * test, the loops run on FakeTime, whose poll() does not sleep and moves the clock by the timeout
 * when nothing is ready, so results rest on poll counts and timeouts rather than on real time. A
 * notifier is registered for a descriptor, often one end of a socket pair; a byte written to the
 * other end makes it readable, and the loop delivers this through its postman as the notifier's
 * activated signal.
 */
#include "TarnFoundation/core_application.h"
#include "TarnFoundation/platform/linux/linux_platform_event_loop.h"
#include "TarnFoundation/platform/linux/linux_platform_timer.h"
#include "TarnFoundation/postman.h"
#include "TarnFoundation/socket_notifier.h"
#include "TarnFoundation/timer.h"

// From the tests folder, not the library.
#include "TarnFoundation/fake_time.h"
#include "TarnFoundation/log_capture.h"

#include <chrono>
#include <fcntl.h>
#include <functional>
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

// A loop with a postman and a connected socket pair, on a clock the test
// moves (its waits never sleep; see FakeTime).
class LinuxPlatformEventLoopTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, m_fds), 0);
        m_loop = m_time.makeLoop();
        m_loop->setPostman(&m_postman);
    }
    void TearDown() override {
        // The loop uses the sockets, the clock and the postman, so it goes first, before the
        // descriptors are closed.
        m_loop.reset();
        ::close(m_fds[0]);
        ::close(m_fds[1]);
    }

    int local() const { return m_fds[0]; }
    int remote() const { return m_fds[1]; }
    void sendByte() { ASSERT_EQ(::write(remote(), "x", 1), 1); }

    LogCapture m_logs;
    FakeTime m_time;
    TarnFoundation::Postman m_postman;
    std::unique_ptr<LinuxPlatformEventLoop> m_loop;
    int m_fds[2] = {-1, -1};
};

} // namespace

TEST_F(LinuxPlatformEventLoopTest, ReadNotifierFiresWhenItsSocketBecomesReadable) {
    SocketNotifier notifier(local(), SocketNotifier::Type::Read);
    int activations = 0;
    notifier.activated.connect([&](int socket) {
        EXPECT_EQ(socket, local());
        ++activations;
        // Reading the byte is what ends the readiness; left in the socket it would fire the
        // notifier again on the next wait.
        char byte;
        (void)::read(socket, &byte, 1);
    });
    ASSERT_TRUE(m_loop->registerNotifier(&notifier));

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
    EXPECT_FALSE(m_loop->unregisterNotifier(&second)) << "the slot holds another notifier";
    EXPECT_TRUE(m_loop->registerNotifier(&writer)) << "another type on the same socket is fine";
    EXPECT_TRUE(m_loop->unregisterNotifier(&writer));

    sendByte();
    m_loop->waitForEvents(-1);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_TRUE(m_loop->unregisterNotifier(&first));
    EXPECT_FALSE(m_loop->unregisterNotifier(&first));
}

TEST_F(LinuxPlatformEventLoopTest, NegativeOrClosedSocketsAreRefusedWithAMessage) {
    SocketNotifier negative(-3, SocketNotifier::Type::Read);
    EXPECT_FALSE(m_loop->registerNotifier(&negative));
    EXPECT_THAT(m_logs.text(),
                HasSubstr("linux warning: Attempting to register invalid notifier socket = -3"));

    // A duplicate that is closed again gives a non-negative number that names no open descriptor,
    // so the refusal comes from the registration itself, not from the check for negative sockets.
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
        // An idle socket stays writable, so the notifier unregisters itself from its own handler;
        // otherwise it would fire on the later wait too. The loop must cope with its removal
        // during dispatch.
        m_loop->unregisterNotifier(&writer);
    });
    reader.activated.connect([&](int) { ++reads; });
    ASSERT_TRUE(m_loop->registerNotifier(&writer));
    ASSERT_TRUE(m_loop->registerNotifier(&reader));

    m_loop->waitForEvents(-1);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(reads, 0);

    ::shutdown(remote(), SHUT_WR);
    m_loop->waitForEvents(-1);
    EXPECT_EQ(reads, 1) << "a closed peer is read readiness";
}

TEST_F(LinuxPlatformEventLoopTest, WithoutAPostmanReadinessIsDroppedWithAWarning) {
    // Undoes the postman set in SetUp(). The wait still has to return when the byte is seen, with
    // a warning in place of the delivery.
    m_loop->setPostman(nullptr);
    SocketNotifier notifier(local(), SocketNotifier::Type::Read);
    int activations = 0;
    notifier.activated.connect([&](int) { ++activations; });
    ASSERT_TRUE(m_loop->registerNotifier(&notifier));
    sendByte();
    m_loop->waitForEvents(-1);
    EXPECT_EQ(activations, 0);
    EXPECT_THAT(m_logs.text(), HasSubstr("linux warning: No postman set. Cannot deliver events"));
    m_loop->unregisterNotifier(&notifier);
}

TEST_F(LinuxPlatformEventLoopTest, WaitWithZeroTimeoutAndNothingPendingReturnsAtOnce) {
    Timer timer;
    // Keeps the platform side of the timer alive for the whole test; it is what arms the timer in
    // the loop when start() is called.
    auto platformTimer = m_loop->createPlatformTimer(&timer);
    timer.start(30ms);
    SocketNotifier notifier(local(), SocketNotifier::Type::Read);
    ASSERT_TRUE(m_loop->registerNotifier(&notifier));

    // Something is watched but nothing is ready or due: no poll may wait.
    m_loop->waitForEvents(0);
    m_loop->waitForEvents(0);
    // Needed because Each(0) also holds for an empty list of timeouts.
    EXPECT_GT(m_time.polls(), 0);
    EXPECT_THAT(m_time.timeouts(), testing::Each(0));
    EXPECT_EQ(m_time.idleWaits(), 0);
    m_loop->unregisterNotifier(&notifier);
}

TEST_F(LinuxPlatformEventLoopTest, WakeUpEndsAWaitAndAZeroWaitOnlyClearsIt) {
    Timer timer;
    auto platformTimer = m_loop->createPlatformTimer(&timer);
    int fired = 0;
    timer.timeout.connect([&] { ++fired; });
    timer.start(30ms);

    // Signalled: an unlimited wait returns at once, before the timer is due.
    m_loop->wakeUp();
    // The pending wake-up makes poll() report something ready, so no idle wait occurs, the clock
    // stands still and the 30 ms timer cannot be due.
    m_loop->waitForEvents(-1);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(m_time.idleWaits(), 0);

    // A zero wait clears the signal, so the next unlimited wait lasts until
    // the timer expires.
    m_loop->wakeUp();
    m_loop->waitForEvents(0);
    EXPECT_EQ(fired, 0);
    // Nothing is signalled any more, so poll() gets the 30 ms left until the timer is due, the
    // clock moves by that amount and the timer fires in the same call.
    m_loop->waitForEvents(-1);
    EXPECT_EQ(m_time.idleWaits(), 1);
    EXPECT_EQ(m_time.timeouts().back(), 30) << "the wait ends at the timer's expiry";
    EXPECT_EQ(fired, 1);
}

// A descriptor in a state that poll() reports whatever is asked for: each is
// handed to its notifier once, and the notifier is disabled, so the loop goes
// idle instead of spinning.
struct FailedDescriptorCase {
    const char* name;
    SocketNotifier::Type type;
    // Makes the descriptor to watch; `fds` is a connected socket pair.
    std::function<int(int fds[2])> prepare;
    // Applied after the notifier is registered.
    std::function<void(int fds[2], int watched)> fail;
    bool logsError;
    friend void PrintTo(const FailedDescriptorCase& c, std::ostream* out) { *out << c.name; }
};

class FailedDescriptorTest : public testing::TestWithParam<FailedDescriptorCase> {};

TEST_P(FailedDescriptorTest, IsDeliveredOnceAndTheLoopGoesIdle) {
    const FailedDescriptorCase& c = GetParam();
    LogCapture logs;
    FakeTime time;
    TarnFoundation::CoreApplication app(time.makeIntegration());
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0);
    const int watched = c.prepare(fds);
    SocketNotifier notifier(watched, c.type);
    int activations = 0;
    notifier.activated.connect([&](int socket) {
        EXPECT_EQ(socket, watched);
        EXPECT_FALSE(notifier.isEnabled()) << "disabled before its handler runs";
        ++activations;
    });
    ASSERT_TRUE(app.eventLoop()->registerNotifier(&notifier));
    c.fail(fds, watched);

    // exec() until the loop has nothing to do but wait; a loop that spins
    // never gets there and is stopped after many passes.
    constexpr int kPassLimit = 1000;
    // The first idle wait ends the loop below, so reaching it is the sign that nothing is left to
    // do; the expected count of idle waits is therefore 1.
    time.onIdleWait([&] { app.quit(); });
    int passes = 0;
    while (!app.isQuitRequested() && passes < kPassLimit) {
        app.processEvents(-1);
        ++passes;
    }
    EXPECT_EQ(activations, 1);
    // A loose bound with room for more than one poll per pass; a loop that spins until the pass
    // limit goes far beyond it.
    EXPECT_LE(time.polls(), 6) << "the loop kept polling a failed descriptor";
    EXPECT_EQ(time.idleWaits(), 1);
    if (c.logsError) {
        EXPECT_THAT(logs.text(), HasSubstr("linux warning: Error when receiving message on socket " +
                                           std::to_string(watched) + ", Err = "));
    }

    // Enabled again, it is watched again.
    notifier.setEnabled(true);
    // The descriptor is still in the same failed state, so it is reported a second time, again
    // through the handler.
    app.processEvents(0);
    EXPECT_EQ(activations, 2);
    EXPECT_TRUE(app.eventLoop()->unregisterNotifier(&notifier));
    ::close(fds[0]);
    ::close(fds[1]);
    // F_GETFD fails on a number that is not open, as in the case that closed it already, so the
    // descriptor is closed at most once.
    if (::fcntl(watched, F_GETFD) != -1) {
        ::close(watched);
    }
}

// Watching a duplicate leaves fds[0] open for the cleanup, yet a shutdown of fds[1] still shows on
// it, since both refer to the same socket.
INSTANTIATE_TEST_SUITE_P(
    Descriptors, FailedDescriptorTest,
    testing::Values(FailedDescriptorCase{"ClosedDescriptor", SocketNotifier::Type::Read,
                                         [](int fds[2]) { return ::dup(fds[0]); },
                                         // Closed behind the loop's back.
                                         [](int[2], int watched) { ::close(watched); }, true},
                    FailedDescriptorCase{"PeerClosedUnderAReadNotifier", SocketNotifier::Type::Read,
                                         [](int fds[2]) { return ::dup(fds[0]); },
                                         [](int fds[2], int) { ::shutdown(fds[1], SHUT_RDWR); }, false},
                    FailedDescriptorCase{"PeerClosedUnderAWriteNotifier", SocketNotifier::Type::Write,
                                         [](int fds[2]) { return ::dup(fds[0]); },
                                         [](int fds[2], int) { ::shutdown(fds[1], SHUT_RDWR); }, false},
                    FailedDescriptorCase{"PipeWithoutReader", SocketNotifier::Type::Write,
                                         [](int[2]) {
                                             int pipeFds[2];
                                             if (::pipe2(pipeFds, O_NONBLOCK) != 0) {
                                                 // Registration refuses a negative socket, so a
                                                 // failed pipe stops the test at its assertion.
                                                 return -1;
                                             }
                                             ::close(pipeFds[0]);
                                             // With the read end closed, the write end is in error
                                             // from the start, so this case needs no later step.
                                             return pipeFds[1];
                                         },
                                         [](int[2], int) {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A timer that is always due shares the loop with a readable socket.
struct BusyTimerCase {
    const char* name;
    std::chrono::microseconds interval;
    // How long the timer's handler takes.
    std::chrono::microseconds handlerTime;
    friend void PrintTo(const BusyTimerCase& c, std::ostream* out) { *out << c.name; }
};

// Uses WithParamInterface because the fixture already derives from testing::Test; TestWithParam
// would bring in a second Test base.
class BusyTimerTest : public LinuxPlatformEventLoopTest, public testing::WithParamInterface<BusyTimerCase> {};

TEST_P(BusyTimerTest, DoesNotStarveSockets) {
    Timer timer;
    auto platformTimer = m_loop->createPlatformTimer(&timer);
    int fired = 0;
    timer.timeout.connect([&] {
        ++fired;
        // Simulates the handler's running time on the fake clock. With an interval of 1 ms and 5
        // ms spent here, the timer is due again as soon as its handler returns.
        m_time.advance(GetParam().handlerTime);
    });
    SocketNotifier notifier(local(), SocketNotifier::Type::Read);
    int reads = 0;
    notifier.activated.connect([&](int socket) {
        ++reads;
        char byte;
        (void)::read(socket, &byte, 1);
    });
    ASSERT_TRUE(m_loop->registerNotifier(&notifier));
    timer.start(GetParam().interval);
    // Makes the timer due before the first pass; a zero interval is due without moving the clock.
    m_time.advance(GetParam().interval);

    for (int byte = 0; byte < 3; ++byte) {
        sendByte();
        // Socket and timer are both pending, and the two passes together must serve each of them
        // once. Over three bytes that makes six passes with three reads and three timeouts.
        m_loop->waitForEvents(0);
        m_loop->waitForEvents(0);
        EXPECT_EQ(reads, byte + 1) << "two passes serve the socket once";
    }
    EXPECT_EQ(fired, 3) << "and the timer as often";
    m_loop->unregisterNotifier(&notifier);
}

INSTANTIATE_TEST_SUITE_P(Timers, BusyTimerTest,
                         testing::Values(BusyTimerCase{"ZeroInterval", 0us, 0us},
                                         BusyTimerCase{"HandlerSlowerThanItsInterval", 1ms, 5ms}),
                         [](const auto& info) { return std::string(info.param.name); });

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
    m_loop->waitForEvents(0);
    EXPECT_EQ(activations, 1);
    m_loop->unregisterNotifier(&notifier);
}

TEST_F(LinuxPlatformEventLoopTest, TimerKeepsItsIdWhenReArmedAndDropsItWhenStopped) {
    Timer timer;
    auto owned = m_loop->createPlatformTimer(&timer);
    // The Linux loop makes timers of this class; the cast gives access to timerId(), which is 0
    // while the timer is not armed.
    auto* platformTimer = static_cast<LinuxPlatformTimer*>(owned.get());
    EXPECT_EQ(platformTimer->timerId(), 0);

    timer.start(1500us);
    const int id = platformTimer->timerId();
    EXPECT_NE(id, 0);
    // Assigning the interval of a running timer arms it anew under the same id, while a stop gives
    // up the id and the next start gets a different one, so an outdated id does not match the new
    // run.
    timer.interval = 40ms;
    EXPECT_EQ(platformTimer->timerId(), id);
    timer.stop();
    EXPECT_EQ(platformTimer->timerId(), 0);
    timer.start();
    EXPECT_NE(platformTimer->timerId(), 0);
    EXPECT_NE(platformTimer->timerId(), id);
}

TEST(SocketNotifierTest, DestroyedNotifierLeavesTheApplicationsLoop) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0);
    {
        // Uses the application's own loop because nobody calls unregisterNotifier() here: the
        // notifier's destructor has to find the loop and leave it.
        TarnFoundation::CoreApplication app;
        auto notifier = std::make_unique<SocketNotifier>(fds[0], SocketNotifier::Type::Read);
        ASSERT_TRUE(app.eventLoop()->registerNotifier(notifier.get()));
        notifier.reset();

        // The slot is free again, and readiness reaches only the new notifier.
        SocketNotifier replacement(fds[0], SocketNotifier::Type::Read);
        int activations = 0;
        replacement.activated.connect([&](int) { ++activations; });
        // A second read notifier on an occupied socket would be refused, so success shows that the
        // slot was freed.
        EXPECT_TRUE(app.eventLoop()->registerNotifier(&replacement));
        ASSERT_EQ(::write(fds[1], "x", 1), 1);
        app.processEvents(-1);
        EXPECT_EQ(activations, 1);
    }
    ::close(fds[0]);
    ::close(fds[1]);
}

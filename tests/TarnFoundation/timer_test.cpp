#include "TarnFoundation/core_application.h"
#include "TarnFoundation/timer.h"

// From the tests folder, not the library.
#include "TarnFoundation/fake_time.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace std::chrono_literals;
using TarnFoundation::CoreApplication;
using TarnFoundation::Timer;

namespace {

// An application whose loop runs on a clock the test moves.
class TimerTest : public testing::Test {
protected:
    // Moves the clock and gives the loop a pass that does not wait.
    void advance(FakeTime::Clock::duration step) {
        time.advance(step);
        app->processEvents(0);
    }

    FakeTime time;
    std::unique_ptr<CoreApplication> app = std::make_unique<CoreApplication>(time.makeIntegration());
};

} // namespace

TEST_F(TimerTest, FiresRepeatedlyAtItsIntervalAndNeverEarly) {
    Timer timer;
    std::vector<FakeTime::Clock::time_point> fired;
    timer.timeout.connect([&] { fired.push_back(time.now()); });
    const auto started = time.now();
    timer.start(20ms);

    advance(20ms - 1us);
    EXPECT_TRUE(fired.empty());
    advance(1us);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0] - started, 20ms);

    // Late by 5 ms: the next expiry stays at 40 ms, not pushed back.
    advance(25ms);
    ASSERT_EQ(fired.size(), 2u);
    advance(14ms);
    EXPECT_EQ(fired.size(), 2u);
    advance(1ms);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[2] - started, 60ms);

    // Late by more than an interval: the missed expiries are skipped, and
    // the next comes one interval after the late one.
    advance(100ms);
    EXPECT_EQ(fired.size(), 4u);
    app->processEvents(0);
    EXPECT_EQ(fired.size(), 4u);
    advance(20ms);
    EXPECT_EQ(fired.size(), 5u);
}

// The loop counts whole milliseconds; a part of one rounds up, so that a
// short timer is never one that is due all the time.
struct RoundingCase {
    std::chrono::microseconds interval;
    std::chrono::milliseconds expected;
};

class TimerRoundingTest : public TimerTest, public testing::WithParamInterface<RoundingCase> {};

TEST_P(TimerRoundingTest, IntervalRoundsUpToWholeMilliseconds) {
    Timer timer;
    int fired = 0;
    timer.timeout.connect([&] { ++fired; });
    timer.start(GetParam().interval);
    app->processEvents(0);
    EXPECT_EQ(fired, 0) << "due at once";
    advance(GetParam().expected - 1us);
    EXPECT_EQ(fired, 0) << "early";
    advance(1us);
    EXPECT_EQ(fired, 1);
}

INSTANTIATE_TEST_SUITE_P(Intervals, TimerRoundingTest,
                         testing::Values(RoundingCase{1us, 1ms}, RoundingCase{500us, 1ms},
                                         RoundingCase{999us, 1ms}, RoundingCase{1000us, 1ms},
                                         RoundingCase{1500us, 2ms}));

TEST_F(TimerTest, StoppedTimerDoesNotFire) {
    Timer stopped;
    Timer running;
    int stoppedFired = 0;
    int runningFired = 0;
    stopped.timeout.connect([&] { ++stoppedFired; });
    running.timeout.connect([&] { ++runningFired; });
    stopped.start(1ms);
    running.start(1ms);
    stopped.stop();
    for (int i = 0; i < 3; ++i) {
        advance(1ms);
    }
    EXPECT_EQ(stoppedFired, 0);
    EXPECT_EQ(runningFired, 3);
}

TEST_F(TimerTest, HandlerMayDestroyItsOwnTimer) {
    auto timer = std::make_unique<Timer>();
    int fired = 0;
    timer->timeout.connect([&] {
        ++fired;
        timer.reset();
    });
    timer->start(1ms);
    advance(1ms);
    EXPECT_EQ(timer, nullptr);
    advance(1ms);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, TimerThatOutlivedItsApplicationStaysQuiet) {
    Timer orphan;
    int fired = 0;
    orphan.timeout.connect([&] { ++fired; });
    orphan.start(5ms);
    app.reset();
    // Following its properties reaches no loop.
    orphan.interval = 10ms;
    orphan.stop();
    orphan.start(1ms);

    app = std::make_unique<CoreApplication>(time.makeIntegration());
    Timer current;
    int currentFired = 0;
    current.timeout.connect([&] { ++currentFired; });
    current.start(1ms);
    advance(10ms);
    EXPECT_EQ(currentFired, 1);
    EXPECT_EQ(fired, 0) << "the new application's loop does not know the old timer";
}

TEST_F(TimerTest, WithoutAnApplicationItNeverFires) {
    app.reset();
    Timer timer;
    int fired = 0;
    timer.timeout.connect([&] { ++fired; });
    timer.start(1ms);

    app = std::make_unique<CoreApplication>(time.makeIntegration());
    Timer pacer;
    int pacerFired = 0;
    pacer.timeout.connect([&] { ++pacerFired; });
    pacer.start(1ms);
    advance(1ms);
    advance(1ms);
    EXPECT_EQ(pacerFired, 2);
    EXPECT_EQ(fired, 0);
}

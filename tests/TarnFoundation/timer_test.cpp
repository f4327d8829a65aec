/*
 * Checks timers in a running application: repetition, stopping, and timers that outlive, precede
 * or destroy themselves within the loop. Handlers count expiries while the test calls
 * processEvents(-1) until enough have come. Where a timer must stay silent, a second one called
 * pacer ends the waits and gives the first ample time to fire.
 */
#include "TarnFoundation/core_application.h"
#include "TarnFoundation/timer.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace std::chrono_literals;
using TarnFoundation::CoreApplication;
using TarnFoundation::Timer;

TEST(TimerTest, FiresRepeatedlyAtItsInterval) {
    CoreApplication app;
    Timer timer;
    std::vector<std::chrono::steady_clock::time_point> fired;
    timer.timeout.connect([&] { fired.push_back(std::chrono::steady_clock::now()); });
    const auto started = std::chrono::steady_clock::now();
    timer.start(20ms);
    while (fired.size() < 3) {
        app.processEvents(-1);
    }
    timer.stop();

    // Never early: expiry k comes no sooner than k whole intervals after the
    // start. A late expiry does not push the later ones back.
    EXPECT_GE(fired[0] - started, 20ms);
    EXPECT_GE(fired[1] - started, 40ms);
    EXPECT_GE(fired[2] - started, 60ms);
}

TEST(TimerTest, StoppedTimerDoesNotFire) {
    CoreApplication app;
    Timer stopped;
    Timer pacer;
    int stoppedFired = 0;
    int pacerFired = 0;
    stopped.timeout.connect([&] { ++stoppedFired; });
    pacer.timeout.connect([&] { ++pacerFired; });
    stopped.start(1ms);
    stopped.stop();
    pacer.start(30ms);
    // Two pacer expiries take at least 60 ms, far longer than the 1 ms the stopped timer was set
    // to.
    while (pacerFired < 2) {
        app.processEvents(-1);
    }
    EXPECT_EQ(stoppedFired, 0);
}

TEST(TimerTest, HandlerMayDestroyItsOwnTimer) {
    CoreApplication app;
    auto timer = std::make_unique<Timer>();
    int fired = 0;
    timer->timeout.connect([&] {
        ++fired;
        // Destroys the timer while its own signal is being emitted, so the emitting code must not
        // touch the timer afterwards.
        timer.reset();
    });
    timer->start(1ms);
    while (timer) {
        app.processEvents(-1);
    }
    EXPECT_EQ(fired, 1);
}

TEST(TimerTest, TimerMayOutliveTheApplication) {
    auto app = std::make_unique<CoreApplication>();
    Timer timer;
    timer.start(5ms);
    app.reset();
    // The application is gone, yet changing and stopping the running timer must still work.
    timer.interval = 10ms;
    timer.stop();
}

TEST(TimerTest, WithoutAnApplicationItNeverFires) {
    Timer timer;
    int fired = 0;
    timer.timeout.connect([&] { ++fired; });
    // Started before an application exists; the one created next must not pick it up.
    timer.start(1ms);
    CoreApplication app;
    Timer pacer;
    int pacerFired = 0;
    pacer.timeout.connect([&] { ++pacerFired; });
    pacer.start(10ms);
    while (pacerFired < 2) {
        app.processEvents(-1);
    }
    EXPECT_EQ(fired, 0);
}

/*
 * Floods an application with 20000 events from four threads while the test's own thread runs
 * passes, and checks that none is lost, doubled or reordered within its thread. Each event carries
 * its thread and sequence number, which the checker compares with the next one it expects. Only
 * the thread that calls processEvents reads or changes the checker's counters, so they need no
 * lock.
 */
#include "TarnFoundation/core_application.h"
#include "TarnFoundation/event.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using TarnFoundation::CoreApplication;
using TarnFoundation::Event;
using TarnFoundation::EventReceiver;

namespace {

constexpr int kThreads = 4;
constexpr int kEventsPerThread = 5000;

class Stamped : public Event {
public:
    Stamped(int thread, int sequence)
        : Event(TarnFoundation::EventType::User)
        , thread(thread)
        , sequence(sequence) {}
    int thread;
    int sequence;
};

// Checks, per posting thread, that sequence numbers arrive each once and in
// order.
class Checker : public EventReceiver {
public:
    void event(EventReceiver* target, Event* event) override {
        if (target != this) {
            return;
        }
        // The cast relies on the posters aiming nothing but Stamped events at the checker.
        const auto* stamped = static_cast<Stamped*>(event);
        if (stamped->sequence != next[stamped->thread]) {
            ++outOfOrder;
        }
        // Continues from what arrived, so a gap counts once: for 0, 1, 3, 4 only the 3 is out of
        // order.
        next[stamped->thread] = stamped->sequence + 1;
        ++delivered;
    }
    int next[kThreads] = {};
    int outOfOrder = 0;
    int delivered = 0;
};

} // namespace

TEST(PostingStressTest, EveryEventFromFourThreadsArrivesOnceAndInPostingOrder) {
    CoreApplication app;
    Checker checker;
    std::atomic<int> ready{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            ++ready;
            // Holds each thread until all four are running, so that their posts overlap.
            while (ready.load() < kThreads) {
            }
            for (int i = 0; i < kEventsPerThread; ++i) {
                app.postEvent(&checker, std::make_unique<Stamped>(t, i));
            }
            ++finished;
        });
    }
    // Runs passes until everything arrived, or until the posters are done and a
    // pass brings nothing new (a lost event then shows in the counts).
    while (checker.delivered < kThreads * kEventsPerThread) {
        // Read before the pass: if all posters were done by then, a pass without deliveries means
        // nothing more will come. Read afterwards, it could hide events posted during the pass.
        const bool postersDone = finished.load() == kThreads;
        const int before = checker.delivered;
        app.processEvents(100);
        if (postersDone && checker.delivered == before) {
            break;
        }
    }
    for (auto& poster : posters) {
        poster.join();
    }

    EXPECT_EQ(checker.outOfOrder, 0);
    EXPECT_EQ(checker.delivered, kThreads * kEventsPerThread);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(checker.next[t], kEventsPerThread) << "thread " << t;
    }
}

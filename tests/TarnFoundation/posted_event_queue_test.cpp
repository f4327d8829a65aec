#include "TarnFoundation/event_receiver.h"
#include "TarnFoundation/posted_event_queue.h"

#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <utility>
#include <vector>

using TarnFoundation::Event;
using TarnFoundation::EventReceiver;
using TarnFoundation::PostedEventQueue;

namespace {

// Carries the serial it was posted with, so that the test can tell that an
// entry's event travelled with it.
class Stamped : public Event {
public:
    explicit Stamped(std::uint64_t serial)
        : Event(TarnFoundation::EventType::User)
        , serial(serial) {}
    std::uint64_t serial;
};

class Target : public EventReceiver {
public:
    void event(EventReceiver*, Event*) override {}
};

using Model = std::deque<std::pair<std::uint64_t, const EventReceiver*>>;

// Drains the queue, compares what came out with the model, and puts it all
// back in the same order.
void expectSameContents(PostedEventQueue& queue, const Model& model) {
    ASSERT_EQ(queue.size(), model.size());
    std::vector<PostedEventQueue::Entry> drained;
    while (!queue.empty()) {
        drained.push_back(queue.popFront());
    }
    for (std::size_t i = 0; i < model.size(); ++i) {
        EXPECT_EQ(drained[i].serial, model[i].first) << "at " << i;
        EXPECT_EQ(drained[i].target, model[i].second) << "at " << i;
        ASSERT_NE(drained[i].event, nullptr);
        EXPECT_EQ(static_cast<Stamped*>(drained[i].event.get())->serial, model[i].first);
    }
    for (auto& entry : drained) {
        queue.push(std::move(entry));
    }
}

// Random posting, taking and removal, with a ring that starts at two slots so
// that it wraps and grows while wrapped, against a plain double-ended queue.
TEST(PostedEventQueueTest, BehavesLikeAFirstInFirstOutListUnderWrapGrowthAndRemoval) {
    Target targets[3];
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        PostedEventQueue queue(2);
        Model model;
        std::uint64_t serial = 0;
        for (int step = 0; step < 400; ++step) {
            const unsigned op = random() % 10;
            const EventReceiver* target = &targets[random() % 3];
            if (op < 5) {
                ++serial;
                queue.push({.serial = serial,
                            .target = const_cast<EventReceiver*>(target),
                            .event = std::make_unique<Stamped>(serial)});
                model.emplace_back(serial, target);
            } else if (op < 9) {
                if (model.empty()) {
                    continue;
                }
                PostedEventQueue::Entry taken = queue.popFront();
                ASSERT_EQ(taken.serial, model.front().first);
                ASSERT_EQ(taken.target, model.front().second);
                model.pop_front();
            } else {
                std::vector<std::unique_ptr<Event>> removed;
                queue.removeFor(target, removed);
                std::size_t expectedRemoved = 0;
                for (const auto& [s, t] : model) {
                    if (t == target) {
                        ASSERT_LT(expectedRemoved, removed.size());
                        EXPECT_EQ(static_cast<Stamped*>(removed[expectedRemoved].get())->serial, s);
                        ++expectedRemoved;
                    }
                }
                EXPECT_EQ(removed.size(), expectedRemoved);
                std::erase_if(model, [&](const auto& entry) { return entry.second == target; });
            }
            if (step % 25 == 0) {
                expectSameContents(queue, model);
            }
        }
        expectSameContents(queue, model);
    }
}

TEST(PostedEventQueueTest, ASteadyPostAndTakeKeepsItsSlots) {
    Target target;
    PostedEventQueue queue(4);
    const std::size_t capacity = queue.capacity();
    for (std::uint64_t serial = 1; serial <= 1000; ++serial) {
        // The engine's pattern: the next request is posted while the current
        // one is being handled, so two are alive at once.
        queue.push({.serial = serial, .target = &target, .event = std::make_unique<Stamped>(serial)});
        if (queue.size() == 2) {
            EXPECT_EQ(queue.popFront().serial, serial - 1);
        }
    }
    EXPECT_EQ(queue.capacity(), capacity);
}

} // namespace

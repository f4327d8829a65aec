/*
 * Checks the path of an event through the postman: filters see it in the order they were added,
 * then the target does, and acceptance ends the path. Recorders act as filters and as targets, and
 * write their names to a shared log.
 */
#include "TarnFoundation/event.h"
#include "TarnFoundation/event_receiver.h"
#include "TarnFoundation/postman.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using TarnFoundation::Event;
using TarnFoundation::EventReceiver;
using TarnFoundation::Postman;
using testing::ElementsAre;

namespace {

class Recorder : public EventReceiver {
public:
    Recorder(std::string name, std::vector<std::string>& log, bool accepts = false)
        : m_name(std::move(name))
        , m_log(log)
        , m_accepts(accepts) {}
    void event(EventReceiver* target, Event* event) override {
        // Filters are handed the event's real target, so the suffix tells the roles apart: "a" for
        // a filter, "target (target)" for the destination.
        m_log.push_back(m_name + (target == this ? " (target)" : ""));
        if (m_accepts) {
            event->setAccepted(true);
        }
    }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
    bool m_accepts;
};

} // namespace

TEST(PostmanTest, FiltersSeeTheEventInOrderBeforeItsTarget) {
    std::vector<std::string> log;
    Recorder a("a", log), b("b", log), target("target", log);
    Postman postman;
    postman.addFilter(&a);
    postman.addFilter(&b);
    Event event(TarnFoundation::EventType::Update);
    postman.deliver(&target, &event);
    EXPECT_THAT(log, ElementsAre("a", "b", "target (target)"));
}

TEST(PostmanTest, AcceptedEventStopsLaterFiltersAndItsTarget) {
    std::vector<std::string> log;
    Recorder a("a", log), stopper("stopper", log, true), c("c", log), target("target", log);
    Postman postman;
    postman.addFilter(&a);
    postman.addFilter(&stopper);
    postman.addFilter(&c);
    Event event(TarnFoundation::EventType::User);
    postman.deliver(&target, &event);
    EXPECT_THAT(log, ElementsAre("a", "stopper"));
    // The flag stays set on the event, so the caller can see that it was accepted.
    EXPECT_TRUE(event.isAccepted());
}

TEST(PostmanTest, RemoveFilterTakesOutTheFirstOccurrenceOnly) {
    std::vector<std::string> log;
    Recorder a("a", log), b("b", log);
    Postman postman;
    postman.addFilter(&a);
    postman.addFilter(&b);
    postman.addFilter(&a);
    // Turns a, b, a into b, a. Removing the last match would leave a, b, and removing both would
    // leave b.
    postman.removeFilter(&a);
    Event event(TarnFoundation::EventType::Update);
    // A null target means that only the filters run.
    postman.deliver(nullptr, &event);
    EXPECT_THAT(log, ElementsAre("b", "a"));
}

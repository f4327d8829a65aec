#include "TarnFoundation/event.h"
#include "TarnFoundation/event_receiver.h"
#include "TarnFoundation/postman.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <utility>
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
        m_log.push_back(m_name + (target == this ? " (target)" : ""));
        if (m_accepts) {
            event->setAccepted(true);
        }
        if (onEvent) {
            std::exchange(onEvent, nullptr)();
        }
    }
    // Runs once, at the next event this receiver sees.
    std::function<void()> onEvent;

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

// Filters a, b and c change the filter list while the first event passes.
struct FilterChangeCase {
    const char* name;
    std::function<void(Postman&, Recorder& a, Recorder& b, Recorder& c, Recorder& d)> arrange;
    std::vector<std::string> first;
    std::vector<std::string> second;
    friend void PrintTo(const FilterChangeCase& c, std::ostream* out) { *out << c.name; }
};

class FilterChangeTest : public testing::TestWithParam<FilterChangeCase> {};

TEST_P(FilterChangeTest, DuringDeliverySkipsNoFilter) {
    std::vector<std::string> log;
    Recorder a("a", log), b("b", log), c("c", log), d("d", log), target("target", log);
    Postman postman;
    postman.addFilter(&a);
    postman.addFilter(&b);
    postman.addFilter(&c);
    GetParam().arrange(postman, a, b, c, d);

    Event first(TarnFoundation::EventType::Update);
    postman.deliver(&target, &first);
    EXPECT_EQ(log, GetParam().first);
    log.clear();
    Event second(TarnFoundation::EventType::Update);
    postman.deliver(&target, &second);
    EXPECT_EQ(log, GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FilterChangeTest,
    testing::Values(FilterChangeCase{"RemovesItself",
                                     [](Postman& p, Recorder& a, Recorder&, Recorder&, Recorder&) {
                                         a.onEvent = [&p, &a] { p.removeFilter(&a); };
                                     },
                                     {"a", "b", "c", "target (target)"},
                                     {"b", "c", "target (target)"}},
                    FilterChangeCase{"RemovesAnEarlierFilter",
                                     [](Postman& p, Recorder& a, Recorder& b, Recorder&, Recorder&) {
                                         b.onEvent = [&p, &a] { p.removeFilter(&a); };
                                     },
                                     {"a", "b", "c", "target (target)"},
                                     {"b", "c", "target (target)"}},
                    FilterChangeCase{"RemovesTheNextFilter",
                                     [](Postman& p, Recorder& a, Recorder& b, Recorder&, Recorder&) {
                                         a.onEvent = [&p, &b] { p.removeFilter(&b); };
                                     },
                                     {"a", "c", "target (target)"},
                                     {"a", "c", "target (target)"}},
                    FilterChangeCase{"RemovesItselfAndAddsAnother",
                                     [](Postman& p, Recorder& a, Recorder&, Recorder&, Recorder& d) {
                                         a.onEvent = [&p, &a, &d] {
                                             p.removeFilter(&a);
                                             p.addFilter(&d);
                                         };
                                     },
                                     {"a", "b", "c", "d", "target (target)"},
                                     {"b", "c", "d", "target (target)"}},
                    FilterChangeCase{"RemovesItselfInANestedDelivery",
                                     [](Postman& p, Recorder& a, Recorder& b, Recorder&, Recorder& d) {
                                         // a delivers a second event to d while the first
                                         // passes; b leaves during that inner delivery.
                                         a.onEvent = [&p, &b, &d] {
                                             b.onEvent = [&p, &b] { p.removeFilter(&b); };
                                             Event inner(TarnFoundation::EventType::User);
                                             p.deliver(&d, &inner);
                                         };
                                     },
                                     {"a", "a", "b", "c", "d (target)", "c", "target (target)"},
                                     {"a", "c", "target (target)"}}),
    [](const auto& info) { return std::string(info.param.name); });

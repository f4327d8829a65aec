/*
 * Checks how CoreApplication queues, filters, delivers and destroys events, and how it drives its
 * platform loop. Posted events wait in a queue until processEvents() runs a pass, while
 * sendEvent() delivers within the call; both go through the postman and its filters. Numbered
 * events make the delivery order visible and count their own destruction, which shows when the
 * queue lets go of them. A recording integration and its loop write to one shared log, so the
 * order of the application's calls can be compared.
 */
#include "TarnFoundation/core_application.h"
#include "TarnFoundation/event.h"
#include "TarnFoundation/object.h"
#include "TarnFoundation/platform/abstract_platform_event_loop.h"
#include "TarnFoundation/platform/abstract_platform_integration.h"
#include "TarnFoundation/platform/abstract_platform_timer.h"
#include "TarnFoundation/postman.h"
#include "TarnFoundation/quit_event.h"
#include "TarnFoundation/update_event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using TarnFoundation::CoreApplication;
using TarnFoundation::Event;
using TarnFoundation::EventReceiver;
namespace EventType = TarnFoundation::EventType;
using testing::ElementsAre;

namespace {

// An event that tells its receiver who it is and counts its own destruction.
class Numbered : public Event {
public:
    Numbered(int number, int* destroyed = nullptr)
        : Event(EventType::User)
        , number(number)
        , m_destroyed(destroyed) {}
    ~Numbered() override {
        if (m_destroyed) {
            ++*m_destroyed;
        }
    }
    int number;

private:
    // Not owned and may be null; the counter must outlive the event, including events still queued
    // when the application is destroyed.
    int* m_destroyed;
};

class Receiver : public EventReceiver {
public:
    void event(EventReceiver* target, Event* event) override {
        // The type check makes the cast valid, because the User events sent to a Receiver here are
        // all Numbered.
        if (target == this && event->type() == EventType::User) {
            received.push_back(static_cast<Numbered*>(event)->number);
            if (onEvent) {
                onEvent(static_cast<Numbered*>(event)->number);
            }
        }
    }
    std::vector<int> received;
    std::function<void(int)> onEvent;
};

// A loop that records what the application asks of it.
class RecordingLoop : public TarnFoundation::AbstractPlatformEventLoop {
public:
    // Kept by reference, so the log must be declared before the application that owns this loop.
    explicit RecordingLoop(std::vector<std::string>& log)
        : m_log(log) {}
    void waitForEvents(int timeoutMs) override { m_log.push_back("wait " + std::to_string(timeoutMs)); }
    void wakeUp() override { m_log.push_back("wakeUp"); }
    bool registerNotifier(TarnFoundation::SocketNotifier*) override { return false; }
    bool unregisterNotifier(TarnFoundation::SocketNotifier*) override { return false; }
    std::unique_ptr<TarnFoundation::AbstractPlatformTimer>
    createPlatformTimer(TarnFoundation::Timer*) override {
        return nullptr;
    }

private:
    std::vector<std::string>& m_log;
};

class RecordingIntegration : public TarnFoundation::AbstractPlatformIntegration {
public:
    explicit RecordingIntegration(std::vector<std::string>& log)
        : m_log(log) {}
    void init() override { m_log.push_back("init"); }
    std::unique_ptr<TarnFoundation::AbstractPlatformEventLoop> createPlatformEventLoop() override {
        // Logged at creation so that its order relative to init() can be checked; the loop writes
        // to the same log.
        m_log.push_back("createPlatformEventLoop");
        return std::make_unique<RecordingLoop>(m_log);
    }

private:
    std::vector<std::string>& m_log;
};

} // namespace

TEST(CoreApplicationTest, IsTheProcessWideInstanceWhileItLives) {
    // Holds only if no earlier test left an application alive, since the instance is shared by the
    // process.
    EXPECT_EQ(CoreApplication::instance(), nullptr);
    {
        CoreApplication app;
        EXPECT_EQ(CoreApplication::instance(), &app);
        EXPECT_NE(app.eventLoop(), nullptr);
        EXPECT_TRUE(app.applicationName().empty());
    }
    EXPECT_EQ(CoreApplication::instance(), nullptr);
}

TEST(CoreApplicationTest, AsksTheIntegrationForItsLoopThenInitialisesIt) {
    std::vector<std::string> log;
    CoreApplication app(std::make_unique<RecordingIntegration>(log));
    EXPECT_EQ(app.eventLoop()->postman(), &app.postman());
    Receiver receiver;
    app.postEvent(&receiver, std::make_unique<Numbered>(1));
    app.processEvents(0);
    // The loop is requested before init() is called. Posting then wakes the loop once, and the
    // pass waits with the timeout given to processEvents().
    EXPECT_THAT(log, ElementsAre("createPlatformEventLoop", "init", "wakeUp", "wait 0"));
    EXPECT_THAT(receiver.received, ElementsAre(1));
}

TEST(CoreApplicationTest, EventsPostedDuringAPassWaitForTheNextPass) {
    CoreApplication app;
    Receiver receiver;
    receiver.onEvent = [&](int number) {
        // Events 1 and 2 post 11 and 12, which are above the limit and post nothing, so the second
        // pass delivers these two and the third finds the queue empty.
        if (number < 3) {
            app.postEvent(&receiver, std::make_unique<Numbered>(number + 10));
        }
    };
    app.postEvent(&receiver, std::make_unique<Numbered>(1));
    app.postEvent(&receiver, std::make_unique<Numbered>(2));

    app.processEvents(0);
    EXPECT_THAT(receiver.received, ElementsAre(1, 2));
    app.processEvents(0);
    EXPECT_THAT(receiver.received, ElementsAre(1, 2, 11, 12));
    app.processEvents(0);
    EXPECT_EQ(receiver.received.size(), 4u);
}

TEST(CoreApplicationTest, DeliveredAndUndeliveredEventsAreDestroyed) {
    // Counter and receiver are declared outside the scope so that both outlive the application,
    // whose destruction frees event 2 without delivering it.
    int destroyed = 0;
    Receiver receiver;
    {
        CoreApplication app;
        app.postEvent(&receiver, std::make_unique<Numbered>(1, &destroyed));
        app.processEvents(0);
        EXPECT_EQ(destroyed, 1);
        app.postEvent(&receiver, std::make_unique<Numbered>(2, &destroyed));
    }
    EXPECT_EQ(destroyed, 2);
    EXPECT_THAT(receiver.received, ElementsAre(1));
}

TEST(CoreApplicationTest, RemovingPostedEventsDropsOnlyThoseOfTheTarget) {
    int destroyed = 0;
    CoreApplication app;
    Receiver kept;
    auto gone = std::make_unique<Receiver>();
    app.postEvent(gone.get(), std::make_unique<Numbered>(1, &destroyed));
    app.postEvent(&kept, std::make_unique<Numbered>(2, &destroyed));
    app.postEvent(gone.get(), std::make_unique<Numbered>(3, &destroyed));

    // Takes events 1 and 3 out of the queue and leaves event 2, whose destruction after delivery
    // brings the count to 3.
    app.removePostedEvents(gone.get());
    gone.reset();
    EXPECT_EQ(destroyed, 2);
    app.processEvents(0);
    EXPECT_THAT(kept.received, ElementsAre(2));
    EXPECT_EQ(destroyed, 3);
}

// Ways a receiver with queued events goes away without anyone removing them.
struct DestructionCase {
    const char* name;
    // Queues events 1 (kept), 2 (doomed), 3 (kept) and 4 (doomed) and
    // destroys the doomed receiver, directly or from a handler of the pass.
    bool destroyedByAnEarlierHandler;
    // The doomed receiver is owned by a parent Object and dies with it, instead of being held
    // directly.
    bool doomedIsAChildObject;
    friend void PrintTo(const DestructionCase& c, std::ostream* out) { *out << c.name; }
};

class ReceiverDestructionTest : public testing::TestWithParam<DestructionCase> {};

TEST_P(ReceiverDestructionTest, DropsItsQueuedEvents) {
    const DestructionCase& c = GetParam();
    int destroyed = 0;
    CoreApplication app;
    Receiver kept;
    struct ObjectReceiver : TarnFoundation::Object {
        void userEvent(Event*) override { ADD_FAILURE() << "delivered to a destroyed receiver"; }
    };
    auto parent = std::make_unique<TarnFoundation::Object>();
    std::unique_ptr<EventReceiver> doomedOwner;
    EventReceiver* doomed = nullptr;
    if (c.doomedIsAChildObject) {
        doomed = parent->addChild(std::make_unique<ObjectReceiver>());
    } else {
        doomedOwner = std::make_unique<Receiver>();
        doomed = doomedOwner.get();
        static_cast<Receiver*>(doomed)->onEvent = [](int) {
            ADD_FAILURE() << "delivered to a destroyed receiver";
        };
    }
    // Covers both kinds of receiver: one held directly is in `doomedOwner`; for a child that
    // pointer is empty and the parent takes its child along.
    const auto destroyDoomed = [&] {
        doomedOwner.reset();
        parent.reset();
    };
    kept.onEvent = [&](int number) {
        // Destroys the receiver while events 2 and 4 are still waiting in the running pass. Event
        // 5 is posted from the same handler and must be held back for the next pass.
        if (number == 1 && c.destroyedByAnEarlierHandler) {
            destroyDoomed();
            app.postEvent(&kept, std::make_unique<Numbered>(5, &destroyed));
        }
    };
    app.postEvent(&kept, std::make_unique<Numbered>(1, &destroyed));
    app.postEvent(doomed, std::make_unique<Numbered>(2, &destroyed));
    app.postEvent(&kept, std::make_unique<Numbered>(3, &destroyed));
    app.postEvent(doomed, std::make_unique<Numbered>(4, &destroyed));
    if (!c.destroyedByAnEarlierHandler) {
        destroyDoomed();
        EXPECT_EQ(destroyed, 2) << "dropped at once";
    }

    app.processEvents(0);
    EXPECT_THAT(kept.received, ElementsAre(1, 3)) << "an event posted during the pass still waits";
    app.processEvents(0);
    const std::vector<int> expected =
        c.destroyedByAnEarlierHandler ? std::vector<int>{1, 3, 5} : std::vector<int>{1, 3};
    EXPECT_EQ(kept.received, expected);
    // Delivered events plus the two dropped ones, 2 and 4: 2 + 2 = 4 when destroyed before the
    // pass, 3 + 2 = 5 when destroyed by the handler.
    EXPECT_EQ(destroyed, static_cast<int>(expected.size()) + 2);
}

INSTANTIATE_TEST_SUITE_P(Receivers, ReceiverDestructionTest,
                         testing::Values(DestructionCase{"ReceiverDestroyed", false, false},
                                         DestructionCase{"ChildDestroyedWithItsParent", false, true},
                                         DestructionCase{"DestroyedByAHandlerOfThePass", true, false},
                                         DestructionCase{"ChildDestroyedByAHandlerOfThePass", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CoreApplicationTest, PostedAndSentEventsPassTheFilters) {
    CoreApplication app;
    Receiver receiver;
    struct Swallower : EventReceiver {
        void event(EventReceiver*, Event* event) override {
            if (event->type() == EventType::User && static_cast<Numbered*>(event)->number % 2 == 0) {
                // Accepting an event in a filter keeps it from its target, so the even numbers 2,
                // 4 and 6 do not arrive.
                event->setAccepted(true);
            }
        }
    } swallower;
    app.postman().addFilter(&swallower);
    for (int i = 1; i <= 4; ++i) {
        app.postEvent(&receiver, std::make_unique<Numbered>(i));
    }
    app.processEvents(0);
    // Lives on the stack: sendEvent() takes a plain pointer, and the event stays with the caller.
    Numbered sent(5);
    app.sendEvent(&receiver, &sent);
    Numbered swallowed(6);
    app.sendEvent(&receiver, &swallowed);
    EXPECT_THAT(receiver.received, ElementsAre(1, 3, 5));
    // The filter is registered by pointer and is destroyed before `app`, so it is removed first.
    app.postman().removeFilter(&swallower);
}

TEST(CoreApplicationTest, QuitEventSetsTheFlagWakesTheLoopAndIsAccepted) {
    std::vector<std::string> log;
    CoreApplication app(std::make_unique<RecordingIntegration>(log));
    // Drops the entries made during construction, so the log below holds just what the quit event
    // causes.
    log.clear();
    TarnFoundation::QuitEvent quit;
    app.sendEvent(&app, &quit);
    EXPECT_TRUE(app.isQuitRequested());
    EXPECT_TRUE(quit.isAccepted());
    EXPECT_THAT(log, ElementsAre("wakeUp"));
}

TEST(CoreApplicationTest, ExecReturnsWhenAnotherThreadAsksToQuit) {
    CoreApplication app;
    Receiver receiver;
    // The thread may run before exec() starts or while it waits. In either case the event posted
    // ahead of quit() must be delivered before exec() returns.
    std::thread poster([&] {
        app.postEvent(&receiver, std::make_unique<Numbered>(1));
        app.quit();
    });
    EXPECT_EQ(app.exec(), 0);
    poster.join();
    EXPECT_THAT(receiver.received, ElementsAre(1));
}

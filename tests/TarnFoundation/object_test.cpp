/*
 * Pins down the object tree and its event dispatch: who owns a child, in which order signals and
 * destructors run, and which handler an event reaches. Objects append to a log vector held by the
 * test, so an order is checked by comparing that vector with the expected sequence. The last tests
 * cover the accepted flag and the numeric event types.
 */
#include "TarnFoundation/event.h"
#include "TarnFoundation/notifier_event.h"
#include "TarnFoundation/object.h"
#include "TarnFoundation/posted_event.h"
#include "TarnFoundation/quit_event.h"
#include "TarnFoundation/resize_event.h"
#include "TarnFoundation/timer_event.h"
#include "TarnFoundation/update_event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using TarnFoundation::Event;
using TarnFoundation::Object;
using testing::ElementsAre;

namespace {

// Writes its name to a shared log when destroyed and records what it handles.
class Named : public Object {
public:
    Named(std::string name, std::vector<std::string>& log)
        : m_log(log) {
        setObjectName(std::move(name));
    }
    // Runs before the base destructor, so a parent's entry comes ahead of the entries of children
    // it still owns.
    ~Named() override { m_log.push_back("destroy " + objectName()); }

    std::vector<std::string> handled;

protected:
    void timerEvent(TarnFoundation::TimerEvent* event) override {
        handled.push_back("timer " + std::to_string(event->timerId()));
    }
    void userEvent(Event* event) override { handled.push_back("user " + std::to_string(event->type())); }

private:
    // Refers to the test's vector, which must be declared before the objects because their
    // destructors still write to it.
    std::vector<std::string>& m_log;
};

// Accepts null, since a signal may report that there is no parent.
std::string nameOf(Object* object) {
    return object ? object->objectName() : "none";
}

} // namespace

TEST(ObjectTest, AddChildSetsParentThenAnnouncesToChildThenParent) {
    std::vector<std::string> log;
    Named parent("parent", log);
    auto child = std::make_unique<Named>("child", log);
    // Logs object->parent() next to the argument to show that the parent is already set when the
    // signal fires.
    child->parentChanged.connect([&](Object* object, Object* newParent) {
        log.push_back("parentChanged " + nameOf(object) + " " + nameOf(newParent) +
                      " parent()=" + nameOf(object->parent()));
    });
    parent.childAdded.connect(
        [&](Object* p, Object* c) { log.push_back("childAdded " + nameOf(p) + " " + nameOf(c)); });

    Named* added = parent.addChild(std::move(child));
    EXPECT_EQ(added->parent(), &parent);
    ASSERT_EQ(parent.children().size(), 1u);
    EXPECT_EQ(parent.children()[0].get(), added);
    EXPECT_THAT(log, ElementsAre("parentChanged child parent parent()=parent", "childAdded parent child"));
}

TEST(ObjectTest, DestructionRemovesChildrenLastFirstAnnouncingEachBeforeItGoes) {
    std::vector<std::string> log;
    {
        Named root("root", log);
        Named* first = root.addChild(std::make_unique<Named>("first", log));
        root.addChild(std::make_unique<Named>("second", log));
        first->addChild(std::make_unique<Named>("grandchild", log));
        root.childRemoved.connect(
            [&](Object* p, Object* c) { log.push_back("childRemoved " + nameOf(p) + " " + nameOf(c)); });
        first->childRemoved.connect(
            [&](Object* p, Object* c) { log.push_back("childRemoved " + nameOf(p) + " " + nameOf(c)); });
    }
    // The destructor body of root logs first, then its children go from the last to the first. The
    // grandchild comes after "destroy first" because first gives up its own children only once its
    // destructor body has run.
    EXPECT_THAT(log, ElementsAre("destroy root", "childRemoved root second", "destroy second",
                                 "childRemoved root first", "destroy first", "childRemoved first grandchild",
                                 "destroy grandchild"));
}

TEST(ObjectTest, TakeChildHandsItBackOutOfTheTree) {
    std::vector<std::string> log;
    Named parent("parent", log);
    Named* child = parent.addChild(std::make_unique<Named>("child", log));
    // Starts non-null, so that the null seen at the end proves the signal was emitted.
    Object* reportedParent = &parent;
    child->parentChanged.connect([&](Object*, Object* newParent) { reportedParent = newParent; });

    Named stranger("stranger", log);
    // An object that is not a child yields null and leaves the real child in place for the next
    // call.
    EXPECT_EQ(parent.takeChild(&stranger), nullptr);
    std::unique_ptr<Object> taken = parent.takeChild(child);
    EXPECT_EQ(taken.get(), child);
    EXPECT_TRUE(parent.children().empty());
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(reportedParent, nullptr);
}

TEST(ObjectTest, DispatchesOnlyItsOwnEventsToTheMatchingHandler) {
    std::vector<std::string> log;
    Named object("object", log);
    Named other("other", log);
    TarnFoundation::TimerEvent timer(7);
    // User is 4096, so this type is 4099, the number expected in the log below.
    Event user(TarnFoundation::EventType::User + 3);
    Event update(TarnFoundation::EventType::Update);

    object.event(&other, &user);
    object.event(&other, &timer);
    EXPECT_TRUE(object.handled.empty()) << "events aimed at another object are ignored";

    object.event(&object, &timer);
    object.event(&object, &user);
    // Named records only timer and user events, so this one must add no entry.
    object.event(&object, &update);
    EXPECT_THAT(object.handled, ElementsAre("timer 7", "user 4099"));
}

TEST(EventTest, StartsUnacceptedAndKeepsItsType) {
    Event event(TarnFoundation::EventType::Quit);
    EXPECT_EQ(event.type(), 4);
    EXPECT_FALSE(event.isAccepted());
    event.setAccepted(true);
    EXPECT_TRUE(event.isAccepted());
    event.setAccepted(false);
    EXPECT_FALSE(event.isAccepted());
}

TEST(EventTest, FrameworkEventsCarryTheirTypeNumbers) {
    // The numbers are written out instead of taken from EventType, so that renumbering a type
    // fails here.
    EXPECT_EQ(TarnFoundation::TimerEvent(1).type(), 1);
    EXPECT_EQ(TarnFoundation::PostedEvent(nullptr, nullptr).type(), 2);
    EXPECT_EQ(TarnFoundation::NotifierEvent(0).type(), 3);
    EXPECT_EQ(TarnFoundation::QuitEvent().type(), 4);
    EXPECT_EQ(TarnFoundation::ResizeEvent(1, 1).type(), 5);
    EXPECT_EQ(TarnFoundation::UpdateEvent().type(), 14);
}

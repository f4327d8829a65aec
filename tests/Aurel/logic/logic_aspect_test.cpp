/*
 * Checks that the logic aspect triggers the enabled frame actions of the current scene once per
 * processed frame, and that its list follows changes to the scene. The fixture builds an engine
 * with the aspect and a root entity; `addAction` hooks a counter to each action, and the tests
 * change the tree, call `processFrame` and compare counters and list. Changes to the tree show in
 * the list after the next frame, while a new root empties it at once. Counters are keyed by
 * address, so they can be read after an action is destroyed.
 */
#include "Aurel/core/aspect_engine.h"
#include "Aurel/core/entity.h"
#include "Aurel/core/frame_action.h"
#include "Aurel/logic/logic_aspect.h"
#include "scene_recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>

using Aurel::Entity;
using Aurel::FrameAction;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// An engine with a logic aspect and a scene whose frame actions count their
// triggers.
class LogicAspectTest : public testing::Test {
protected:
    LogicAspectTest() {
        // The engine takes ownership of the aspect and, below, of the scene. The raw pointers kept
        // here are for looking in from the tests and stay usable as long as the engine holds the
        // objects.
        logic = engine.registerAspect(std::make_unique<Aurel::LogicAspect>());
        auto scene = makeEntity("root");
        root = scene.get();
        engine.setRootEntity(std::move(scene));
    }

    FrameAction* addAction(Entity* entity) {
        auto* action = entity->addComponent(std::make_unique<FrameAction>());
        // This slot is connected first; a test may connect more slots to the same signal, as the
        // one with the destroying slot does.
        action->triggered.connect([this](FrameAction* triggered) { ++counts[triggered]; });
        return action;
    }

    Aurel::AspectEngine engine;
    Aurel::LogicAspect* logic = nullptr;
    Entity* root = nullptr;
    std::map<FrameAction*, int> counts;
};

} // namespace

TEST_F(LogicAspectTest, IsNamedAndUsesBits1And2) {
    EXPECT_EQ(logic->objectName(), "Logic Aspect");
    EXPECT_EQ(logic->entityTracker().bit(), 1u);
    EXPECT_EQ(logic->frameActionTracker().bit(), 2u);
}

TEST_F(LogicAspectTest, AnEnabledFrameActionFiresOncePerFrame) {
    FrameAction* onRoot = addAction(root);
    FrameAction* deeper = addAction(root->addChildEntity(makeEntity("child")));
    for (int frame = 0; frame < 3; ++frame) {
        engine.processFrame();
    }
    // The list expected below has the root's action before the child's, which is also the order in
    // which they were added.
    EXPECT_EQ(counts[onRoot], 3);
    EXPECT_EQ(counts[deeper], 3);
    EXPECT_THAT(logic->frameActions(), ElementsAre(onRoot, deeper));
}

TEST_F(LogicAspectTest, ADisabledFrameActionStaysListedButIsNotTriggered) {
    FrameAction* action = addAction(root);
    action->enabled = false;
    engine.processFrame();
    EXPECT_EQ(counts[action], 0);
    EXPECT_THAT(logic->frameActions(), ElementsAre(action));

    action->enabled = true;
    engine.processFrame();
    EXPECT_EQ(counts[action], 1);
}

TEST_F(LogicAspectTest, AFrameActionAddedAndRemovedBeforeTheNextFrameIsNeverSeen) {
    engine.processFrame();
    Entity* passing = root->addChildEntity(makeEntity("passing"));
    FrameAction* action = addAction(passing);
    root->takeChildEntity(passing).reset();

    // Adding and removing within one frame cancel out: the action shows up neither as added nor as
    // removed, so no pointer to the destroyed object is left for the next frame.
    EXPECT_THAT(logic->frameActionTracker().added(), IsEmpty());
    EXPECT_THAT(logic->frameActionTracker().removed(), IsEmpty());
    engine.processFrame();
    // The pointer dangles by now and serves as a map key alone; it must not be dereferenced.
    EXPECT_EQ(counts[action], 0);
    EXPECT_THAT(logic->frameActions(), IsEmpty());
}

TEST_F(LogicAspectTest, DestroyedFrameActionsLeaveTheListBeforeTheNextTrigger) {
    Entity* child = root->addChildEntity(makeEntity("child"));
    FrameAction* doomed = addAction(child);
    FrameAction* kept = addAction(root);
    engine.processFrame();

    root->takeChildEntity(child).reset();
    // Something fleeting in the same frame must not hide the removal.
    Entity* passing = root->addChildEntity(makeEntity("passing"));
    addAction(passing);
    root->takeChildEntity(passing).reset();

    engine.processFrame();
    EXPECT_THAT(logic->frameActions(), ElementsAre(kept));
    // Both ran in the first frame, and just `kept` in the second, hence 2 and 1.
    EXPECT_EQ(counts[kept], 2);
    EXPECT_EQ(counts[doomed], 1);
}

// Runs under AddressSanitizer: a frame action whose slot destroys the entity
// of a later frame action must not have that one triggered afterwards.
TEST_F(LogicAspectTest, ATriggeredSlotMayDestroyOtherFrameActions) {
    Entity* victim = root->addChildEntity(makeEntity("victim"));
    FrameAction* killer = addAction(root->addChildEntity(makeEntity("killer")));
    FrameAction* doomed = addAction(victim);
    engine.processFrame();
    // The order matters: `killer` has to come before `doomed`, or the slot would destroy an action
    // that has already had its turn. `killer` is added first although the victim's entity is the
    // older one.
    ASSERT_THAT(logic->frameActions(), ElementsAre(killer, doomed));

    killer->triggered.connect([&](FrameAction*) {
        // Runs again in the third frame, when the entity is long gone; the null check keeps it
        // from taking a destroyed child a second time.
        if (victim) {
            root->takeChildEntity(victim).reset();
            victim = nullptr;
        }
    });
    engine.processFrame();
    // Still 1 from the first frame: the second frame destroyed the action before its turn came.
    EXPECT_EQ(counts[doomed], 1);
    engine.processFrame();
    EXPECT_THAT(logic->frameActions(), ElementsAre(killer));
    EXPECT_EQ(counts[killer], 3);
}

// A subtree taken out of the scene, and kept, runs its frame actions no more,
// at any depth; put back, it runs them again.
TEST_F(LogicAspectTest, ASubtreeThatLeavesTheSceneTakesItsFrameActionsAlong) {
    FrameAction* onRoot = addAction(root);
    Entity* branch = root->addChildEntity(makeEntity("branch"));
    FrameAction* onBranch = addAction(branch);
    FrameAction* deeper = addAction(branch->addChildEntity(makeEntity("leaf")));
    engine.processFrame();
    // Holding the subtree keeps its actions alive, so what stops them is leaving the scene, not
    // destruction.
    std::unique_ptr<Entity> taken = root->takeChildEntity(branch);
    engine.processFrame();
    EXPECT_EQ(counts[onRoot], 2);
    EXPECT_EQ(counts[onBranch], 1);
    EXPECT_EQ(counts[deeper], 1);
    EXPECT_THAT(logic->frameActions(), ElementsAre(onRoot));

    root->addChildEntity(std::move(taken));
    engine.processFrame();
    // Frames one and three count for the branch, while the root's action ran in the second as
    // well.
    EXPECT_EQ(counts[onBranch], 2);
    EXPECT_EQ(counts[deeper], 2);
}

TEST_F(LogicAspectTest, FrameActionsAddedToATrackedEntityLaterAreFound) {
    // Lets the aspect take up the root while it has no action yet, so that the next addition
    // concerns an entity already known.
    engine.processFrame();
    FrameAction* late = addAction(root);
    engine.processFrame();
    EXPECT_EQ(counts[late], 1);
}

TEST_F(LogicAspectTest, ANewRootReplacesEveryFrameAction) {
    FrameAction* old = addAction(root);
    engine.processFrame();

    auto scene = makeEntity("second");
    FrameAction* fresh = addAction(scene.get());
    engine.setRootEntity(std::move(scene));
    // Empty before any frame is processed: actions of the old scene must not linger until the next
    // update, since the scene may be gone.
    EXPECT_THAT(logic->frameActions(), IsEmpty());
    engine.processFrame();
    EXPECT_THAT(logic->frameActions(), ElementsAre(fresh));
    EXPECT_EQ(counts[fresh], 1);
    EXPECT_EQ(counts[old], 1);

    engine.setRootEntity(nullptr);
    engine.processFrame();
    EXPECT_THAT(logic->frameActions(), IsEmpty());
    // Without a root there is nothing to trigger, and the frame must also leave no change waiting.
    EXPECT_EQ(logic->changesPending(), 0u);
}

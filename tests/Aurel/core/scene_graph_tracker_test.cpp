/*
 * Drives a tracker over a tree of entities and checks what it gathers between two frames: the
 * items added, changed and removed, the list of all it tracks, and the bit it raises in its
 * aspect. Tests edit the tree, read the lists, then call consume() to play the aspect's part,
 * after which the lists start empty again. The entity tracker passes the components it finds to a
 * second tracker with a bit of its own, so both report to one aspect but can be told apart.
 */
#include "Aurel/core/aspect.h"
#include "Aurel/core/entity.h"
#include "Aurel/core/entity_tracker_base.h"
#include "Aurel/core/scene_graph_tracker.h"
#include "scene_recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Aurel::Entity;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

namespace {

// The trackers need an aspect only to hold their change bits, so its frame does nothing and the
// tests clear the lists by hand.
class TestAspect : public Aurel::Aspect {
public:
    void onEngineFrame() override {}
};

using ComponentTracker = Aurel::SceneGraphTracker<TestAspect, NamedComponent>;

// Hands every NamedComponent of a tracked entity to the component tracker.
class TestEntityTracker : public Aurel::EntityTrackerBase<TestAspect> {
public:
    // Keeps a reference to the component tracker, which must therefore outlive this object.
    TestEntityTracker(TestAspect* aspect, ComponentTracker& components)
        : EntityTrackerBase(aspect, kEntityBit)
        , m_components(components) {}

    static constexpr std::uint32_t kEntityBit = 1;

protected:
    void registerComponents(Entity* entity) override {
        registerComponentsToTrack<NamedComponent>(entity, m_components);
    }

private:
    ComponentTracker& m_components;
};

class SceneGraphTrackerTest : public testing::Test {
protected:
    // Must share no bit with kEntityBit (1), or a check for one tracker's changes would also
    // answer for the other's.
    static constexpr std::uint32_t kComponentBit = 4;

    // What the aspect does once per frame.
    void consume() {
        // Clearing a tracker's lists also lowers its bit in the aspect, while the items stay
        // tracked. Both trackers must be cleared before changesPending() can be 0 again.
        entities.clearChanges();
        components.clearChanges();
    }

    // The order of these members matters: the trackers hold the aspect's address and the entity
    // tracker refers to the component tracker, so each is built after what it points to and
    // destroyed before it.
    TestAspect aspect;
    ComponentTracker components{&aspect, kComponentBit};
    TestEntityTracker entities{&aspect, components};
};

} // namespace

TEST_F(SceneGraphTrackerTest, TrackingAnEntityTwiceIsRefused) {
    Entity entity;
    EXPECT_TRUE(entities.track(&entity));
    // Both refusals must leave the lists alone: the entity still appears once in tracked and once
    // in added.
    EXPECT_FALSE(entities.track(&entity));
    EXPECT_FALSE(entities.track(nullptr));
    EXPECT_THAT(entities.tracked(), ElementsAre(&entity));
    EXPECT_THAT(entities.added(), ElementsAre(&entity));
}

TEST_F(SceneGraphTrackerTest, ReportsAddedChangedAndRemovedAcrossFrames) {
    auto root = makeEntity("root");
    // The tree takes ownership; the raw pointer that comes back only serves to name the child
    // later.
    Entity* a = root->addChildEntity(makeEntity("a"));
    entities.track(root.get());
    // Tracking the root also takes in the children it already has, a parent ahead of its children.
    EXPECT_THAT(entities.added(), ElementsAre(root.get(), a));
    EXPECT_TRUE(aspect.hasChangesPending(TestEntityTracker::kEntityBit));

    consume();
    EXPECT_EQ(aspect.changesPending(), 0u);
    EXPECT_THAT(entities.added(), IsEmpty());

    // Frame 2: a change, reported once however often it happens.
    a->layerMask = 1u;
    a->layerMask = 2u;
    EXPECT_THAT(entities.changed(), ElementsAre(a));
    EXPECT_TRUE(aspect.hasChangesPending(TestEntityTracker::kEntityBit));
    consume();

    // Frame 3: a new child and a removed one.
    Entity* b = root->addChildEntity(makeEntity("b"));
    // Changed and then destroyed within one frame: the removal takes the pending change with it,
    // so a ends up in the removed list alone.
    a->layerMask = 3u;
    // From here on a is only an address to compare. Since b was created first, it cannot have been
    // given the memory of a and be mistaken for it.
    root->takeChildEntity(a).reset();
    EXPECT_THAT(entities.added(), ElementsAre(b));
    EXPECT_THAT(entities.changed(), IsEmpty());
    EXPECT_THAT(entities.removed(), ElementsAre(a));
    EXPECT_THAT(entities.tracked(), ElementsAre(root.get(), b));
}

// The aspect reads an addition whole: a change before it took the addition
// is not reported on top (a buffer would be filled twice in one frame).
TEST_F(SceneGraphTrackerTest, AChangeBeforeTheAdditionWasTakenIsPartOfTheAddition) {
    auto root = makeEntity("root");
    entities.track(root.get());
    Entity* a = root->addChildEntity(makeEntity("a"));
    a->layerMask = 1u;
    EXPECT_THAT(entities.added(), ElementsAre(root.get(), a));
    EXPECT_THAT(entities.changed(), IsEmpty());
    consume();
    a->layerMask = 2u;
    EXPECT_THAT(entities.changed(), ElementsAre(a)) << "once taken, changes are reported";
}

TEST_F(SceneGraphTrackerTest, AnEntityAddedAndRemovedBeforeTheAspectLookedLeavesNoTrace) {
    auto root = makeEntity("root");
    entities.track(root.get());
    // Takes root out of the added list, so that the empty lists below speak for the passing
    // entities alone.
    consume();

    Entity* passing = root->addChildEntity(makeEntity("passing"));
    passing->addChildEntity(makeEntity("passingChild"));
    passing->layerMask = 7u;
    // Takes passing and its child away together, so both additions and the change have to be
    // undone.
    root->takeChildEntity(passing).reset();

    EXPECT_THAT(entities.added(), IsEmpty());
    EXPECT_THAT(entities.changed(), IsEmpty());
    EXPECT_THAT(entities.removed(), IsEmpty());
    EXPECT_THAT(entities.tracked(), ElementsAre(root.get()));
    // The additions had raised the bit. With nothing left to report it must be lowered again, or
    // the aspect would be told of changes it cannot find in the lists.
    EXPECT_FALSE(aspect.hasChangesPending(TestEntityTracker::kEntityBit));
}

TEST_F(SceneGraphTrackerTest, AFleetingEntityDoesNotHideARemovalThatIsStillPending) {
    auto root = makeEntity("root");
    Entity* seen = root->addChildEntity(makeEntity("seen"));
    entities.track(root.get());
    consume();

    root->takeChildEntity(seen).reset();
    // The allocator may give this entity the address that seen has just freed. Even then that
    // address must stay in the removed list, and cancelling the short-lived addition must not
    // lower the bit.
    Entity* passing = root->addChildEntity(makeEntity("passing"));
    root->takeChildEntity(passing).reset();

    EXPECT_THAT(entities.removed(), ElementsAre(seen));
    EXPECT_TRUE(aspect.hasChangesPending(TestEntityTracker::kEntityBit));
}

TEST_F(SceneGraphTrackerTest, TrackingTheRootFollowsChildrenAddedLaterAtAnyDepth) {
    auto root = makeEntity("root");
    entities.track(root.get());
    Entity* child = root->addChildEntity(makeEntity("child"));
    // A subtree built before it joins is tracked whole.
    auto subtree = makeEntity("subtree");
    Entity* leaf = subtree->addChildEntity(makeEntity("leaf"));
    // Moving the pointer leaves the entity where it is in memory, so leaf is still valid and can
    // take another child.
    Entity* subtreeRoot = child->addChildEntity(std::move(subtree));
    Entity* later = leaf->addChildEntity(makeEntity("later"));

    // Listed in order of joining; later sits four levels below the root.
    EXPECT_THAT(entities.tracked(), ElementsAre(root.get(), child, subtreeRoot, leaf, later));
}

TEST_F(SceneGraphTrackerTest, AMovedSubtreeIsUntrackedWholeAndTrackedAgainWhereItLands) {
    auto root = makeEntity("root");
    Entity* moved = root->addChildEntity(makeEntity("moved"));
    Entity* movedChild = moved->addChildEntity(makeEntity("movedChild"));
    entities.track(root.get());
    consume();

    // Keeps the subtree alive, unlike the calls followed by reset(): leaving the tree is enough to
    // be untracked, without being destroyed.
    auto taken = root->takeChildEntity(moved);
    EXPECT_THAT(entities.removed(), UnorderedElementsAre(moved, movedChild));
    EXPECT_THAT(entities.tracked(), ElementsAre(root.get()));
    // Detached, it is no longer followed.
    taken->addChildEntity(makeEntity("unseen"));
    EXPECT_THAT(entities.tracked(), ElementsAre(root.get()));

    consume();
    Entity* target = root->addChildEntity(makeEntity("target"));
    target->addChildEntity(std::move(taken));
    // The five are root, target, moved, movedChild and unseen: the child added while detached is
    // picked up when the subtree lands.
    EXPECT_EQ(entities.tracked().size(), 5u);
    EXPECT_TRUE(entities.isTracked(movedChild));
}

TEST_F(SceneGraphTrackerTest, ComponentsOfTrackedEntitiesAreTrackedAlsoWhenAddedLater) {
    auto root = makeEntity("root");
    auto* early = root->addComponent(std::make_unique<NamedComponent>("early"));
    entities.track(root.get());
    EXPECT_THAT(components.added(), ElementsAre(early));
    EXPECT_TRUE(aspect.hasChangesPending(kComponentBit));

    // The generic entity tracker only scans at tracking time; a child that
    // joins brings its components along.
    auto child = makeEntity("child");
    auto* childs = child->addComponent(std::make_unique<NamedComponent>("child's"));
    root->addChildEntity(std::move(child));
    // No consume() came in between, so early is still listed ahead of the newcomer.
    EXPECT_THAT(components.added(), ElementsAre(early, childs));
}

// Runs under AddressSanitizer in the sanitizer stage: nothing the trackers
// keep may point into the destroyed tree, and no connection may call into it.
// The removed lists only name what went away; they are compared, never read.
TEST_F(SceneGraphTrackerTest, DestroyingAWatchedTreeLeavesNoDanglingItem) {
    auto root = makeEntity("root");
    // Saved now because root.get() is null after the reset, while the removed list still has to be
    // matched by address.
    Entity* rootAddress = root.get();
    Entity* a = root->addChildEntity(makeEntity("a"));
    Entity* a1 = a->addChildEntity(makeEntity("a1"));
    Entity* b = root->addChildEntity(makeEntity("b"));
    auto* rootComponent = root->addComponent(std::make_unique<NamedComponent>("root's"));
    auto* a1Component = a1->addComponent(std::make_unique<NamedComponent>("a1's"));
    entities.track(root.get());
    // Marks everything so far as seen by the aspect. Only such items may turn up as removed; those
    // still waiting in the added list just vanish.
    consume();
    // Pending changes on the way out must go with their items.
    a1->layerMask = 1u;
    b->layerMask = 1u;
    // Seen by nobody yet: must vanish without a trace.
    b->addChildEntity(makeEntity("fresh"))->addComponent(std::make_unique<NamedComponent>("fresh's"));

    root.reset();

    EXPECT_THAT(entities.tracked(), IsEmpty());
    EXPECT_THAT(entities.changed(), IsEmpty());
    EXPECT_THAT(entities.added(), IsEmpty());
    // The entity fresh is missing here, as its component is below, because both were destroyed
    // while still pending as additions.
    EXPECT_THAT(entities.removed(), UnorderedElementsAre(rootAddress, a, a1, b));
    EXPECT_THAT(components.tracked(), IsEmpty());
    EXPECT_THAT(components.added(), IsEmpty());
    EXPECT_THAT(components.removed(), UnorderedElementsAre(rootComponent, a1Component));
    EXPECT_TRUE(aspect.hasChangesPending(TestEntityTracker::kEntityBit | kComponentBit));

    // The removed lists now hold nothing but addresses of destroyed objects, so clearing them must
    // not follow the pointers.
    consume();
    EXPECT_EQ(aspect.changesPending(), 0u);
}

TEST_F(SceneGraphTrackerTest, ClearingForgetsEverythingAndStopsFollowing) {
    auto root = makeEntity("root");
    root->addChildEntity(makeEntity("a"));
    entities.track(root.get());
    // Goes further than clearChanges(): the tracked items are dropped as well, and they are not
    // reported as removed.
    entities.clear();
    EXPECT_THAT(entities.tracked(), IsEmpty());
    EXPECT_THAT(entities.added(), IsEmpty());
    EXPECT_FALSE(aspect.hasChangesPending(TestEntityTracker::kEntityBit));

    // An addition, a change and a destruction in turn: a connection left over from tracking would
    // show up in a list or raise the bit.
    root->addChildEntity(makeEntity("b"));
    root->layerMask = 1u;
    root.reset();
    EXPECT_THAT(entities.tracked(), IsEmpty());
    EXPECT_THAT(entities.removed(), IsEmpty());
    EXPECT_FALSE(aspect.hasChangesPending(TestEntityTracker::kEntityBit));
}

TEST_F(SceneGraphTrackerTest, ATrackerThatGoesFirstLeavesTheSceneUnharmed) {
    auto root = makeEntity("root");
    Entity* const rootAddress = root.get();
    Entity* a = root->addChildEntity(makeEntity("a"));
    a->addComponent(std::make_unique<NamedComponent>("c"));
    {
        // These three are destroyed at the closing brace while the scene lives on. Their
        // connections must go with them, or the edits further down would call into dead trackers.
        TestAspect otherAspect;
        ComponentTracker otherComponents{&otherAspect, 2};
        TestEntityTracker otherEntities{&otherAspect, otherComponents};
        otherEntities.track(root.get());
        // Two trackers follow the same tree at once, so ending one must cut its own connections
        // and leave the other's in place.
        entities.track(root.get());
    }
    consume();
    // The tracker that stays still hears every change of the scene.
    Entity* b = root->addChildEntity(makeEntity("b"));
    root->layerMask = 1u;
    EXPECT_THAT(entities.added(), ElementsAre(b));
    EXPECT_THAT(entities.changed(), ElementsAre(root.get()));
    consume();
    root.reset();
    EXPECT_THAT(entities.tracked(), IsEmpty());
    EXPECT_THAT(entities.removed(), UnorderedElementsAre(rootAddress, a, b));
}

/*
 * Checks how an Entity tree keeps parents, depths and components consistent, and in which order it
 * announces changes. A SceneRecorder watches chosen entities and turns their signals into lines,
 * so it must be attached before the step under test and must outlive the entities that report to
 * it. Ownership moves through unique_ptr: addChildEntity and addComponent take it and return a
 * plain pointer for later checks, and takeChildEntity hands it back.
 */
#include "Aurel/core/entity.h"
#include "scene_recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Aurel::Entity;
using testing::ElementsAre;

namespace {

// A second component type, so that a lookup by type has something to pass over.
class OtherComponent : public Aurel::Component {};

} // namespace

// The parent's signal comes last, so a listener on it finds the child already linked to its new
// parent.
TEST(EntityTest, AddingAChildTellsTheChildFirstThenTheParent) {
    SceneRecorder recorder;
    auto root = makeEntity("root");
    auto child = makeEntity("child");
    recorder.watch(*root);
    recorder.watch(*child);
    Entity* added = root->addChildEntity(std::move(child));

    EXPECT_EQ(added->parentEntity(), root.get());
    EXPECT_THAT(recorder.lines, ElementsAre("child parentEntityChanged root", "root childEntityAdded child"));
}

TEST(EntityTest, DepthCountsFromTheRootsChildren) {
    auto root = makeEntity("root");
    Entity* child = root->addChildEntity(makeEntity("child"));
    Entity* grandChild = child->addChildEntity(makeEntity("grandChild"));
    // An entity without a parent has depth -1, which puts the first level of children at 0.
    EXPECT_EQ(root->depth(), -1);
    EXPECT_EQ(child->depth(), 0);
    EXPECT_EQ(grandChild->depth(), 1);
}

TEST(EntityTest, MovingASubtreeRecomputesTheDepthOfEveryEntityInIt) {
    auto root = makeEntity("root");
    Entity* deep = root->addChildEntity(makeEntity("a"))->addChildEntity(makeEntity("b"));
    Entity* moved = root->addChildEntity(makeEntity("moved"));
    Entity* movedChild = moved->addChildEntity(makeEntity("movedChild"));
    Entity* movedGrandChild = movedChild->addChildEntity(makeEntity("movedGrandChild"));
    ASSERT_EQ(movedGrandChild->depth(), 2);

    // The subtree stays whole while detached: its top becomes a root at -1 and its descendants are
    // renumbered from there.
    std::unique_ptr<Entity> taken = root->takeChildEntity(moved);
    ASSERT_EQ(taken.get(), moved);
    EXPECT_EQ(moved->parentEntity(), nullptr);
    EXPECT_EQ(moved->depth(), -1);
    EXPECT_EQ(movedChild->depth(), 0);
    EXPECT_EQ(movedGrandChild->depth(), 1);

    // The new parent has depth 1, so the three moved entities become 2, 3 and 4, each three more
    // than while detached.
    deep->addChildEntity(std::move(taken));
    EXPECT_EQ(deep->depth(), 1);
    EXPECT_EQ(moved->depth(), 2);
    EXPECT_EQ(movedChild->depth(), 3);
    EXPECT_EQ(movedGrandChild->depth(), 4);
}

TEST(EntityTest, TakingAChildAnnouncesItLikeARemovalAndRefusesStrangers) {
    SceneRecorder recorder;
    auto root = makeEntity("root");
    Entity* child = root->addChildEntity(makeEntity("child"));
    recorder.watchTree(*root);
    Entity stranger;

    // Asking for an entity that isn't a child yields null and records no line, so the list below
    // holds just the real removal.
    EXPECT_EQ(root->takeChildEntity(&stranger), nullptr);
    auto taken = root->takeChildEntity(child);
    EXPECT_TRUE(root->childEntities().empty());
    EXPECT_THAT(recorder.lines,
                ElementsAre("child parentEntityChanged none", "root childEntityRemoved child"));
}

// Each child is detached and announced before it is destroyed, and the same order repeats inside
// it. An entity's components outlive its entityDestroyed signal, so listeners can still reach them
// at that point.
TEST(EntityTest, DestructionGoesChildrenLastFirstThenTheSignalThenTheComponentsInOrder) {
    SceneRecorder recorder;
    auto root = makeEntity("root");
    Entity* a = root->addChildEntity(makeEntity("a"));
    root->addChildEntity(makeEntity("b"));
    root->addChildEntity(makeEntity("c"));
    a->addChildEntity(makeEntity("a1"));
    root->addComponent(std::make_unique<NamedComponent>("first", &recorder));
    root->addComponent(std::make_unique<NamedComponent>("second", &recorder));
    a->addComponent(std::make_unique<NamedComponent>("a's", &recorder));
    recorder.watchTree(*root);

    // Destroys the whole tree, so the plain pointer to a dangles from here on; the lines recorded
    // are the only thing left to check.
    root.reset();

    EXPECT_THAT(recorder.lines,
                ElementsAre("c parentEntityChanged none", "root childEntityRemoved c", "c entityDestroyed",
                            "b parentEntityChanged none", "root childEntityRemoved b", "b entityDestroyed",
                            "a parentEntityChanged none", "root childEntityRemoved a",
                            // a's own child goes while a is being destroyed
                            "a1 parentEntityChanged none", "a childEntityRemoved a1", "a1 entityDestroyed",
                            "a entityDestroyed", "a's destroyed", "root entityDestroyed", "first destroyed",
                            "second destroyed"));
}

TEST(EntityTest, AddingAComponentMakesTheEntityItsOwnerAndReportsAChange) {
    SceneRecorder recorder;
    Entity entity;
    entity.setObjectName("e");
    recorder.watch(entity);
    // Built without a recorder, so its destruction writes no line.
    auto* component = entity.addComponent(std::make_unique<NamedComponent>("n"));

    EXPECT_EQ(component->entity.get(), &entity);
    EXPECT_THAT(recorder.lines, ElementsAre("e entityChanged"));
}

TEST(EntityTest, ComponentLookupFindsComponentsByTypeInInsertionOrder) {
    Entity entity;
    auto* first = entity.addComponent(std::make_unique<NamedComponent>("first"));
    auto* other = entity.addComponent(std::make_unique<OtherComponent>());
    auto* second = entity.addComponent(std::make_unique<NamedComponent>("second"));

    EXPECT_EQ(entity.component<NamedComponent>(), first);
    EXPECT_EQ(entity.component<OtherComponent>(), other);
    EXPECT_THAT(entity.componentsOfType<NamedComponent>(), ElementsAre(first, second));
    // Asking for the base class matches components of every derived type, here all three.
    EXPECT_EQ(entity.componentsOfType<Aurel::Component>().size(), 3u);

    Entity empty;
    EXPECT_EQ(empty.component<NamedComponent>(), nullptr);
    EXPECT_TRUE(empty.componentsOfType<NamedComponent>().empty());
}

TEST(EntityTest, LayerMaskChangesAreEntityChangesButEqualValuesAreNot) {
    SceneRecorder recorder;
    Entity entity;
    entity.setObjectName("e");
    recorder.watch(entity);

    // Three assignments but two lines: the first and third change the value, the repeated 5
    // doesn't.
    entity.layerMask = 5u;
    entity.layerMask = 5u;
    entity.layerMask = 1u;
    EXPECT_THAT(recorder.lines, ElementsAre("e entityChanged", "e entityChanged"));
}

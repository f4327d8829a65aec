/*
 * Runs an aspect engine on a small entity tree and checks what its spatial aspect makes of it:
 * world matrices pass from parents to children, bounding volumes take the matrix of their entity,
 * and screen casts test the resulting world spheres. A change to a local matrix or to the tree
 * shows in the world values only after the next processFrame, so the casts here come after a
 * frame. Many tests run one frame first to settle the scene, so that the second frame has only the
 * change under test to deal with.
 */
#include "Aurel/core/aspect_engine.h"
#include "Aurel/spatial/bounding_volume.h"
#include "Aurel/core/entity.h"
#include "Aurel/cameras/lens_projection.h"
#include "Aurel/spatial/spatial_aspect.h"
#include "Aurel/spatial/srt_transform.h"
#include "Aurel/spatial/transform.h"
#include "TarnBindings/expression.h"
#include "TarnBindings/property.h"
#include "scene_recorder.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using Aurel::BoundingSphere;
using Aurel::BoundingVolume;
using Aurel::Entity;
using Aurel::SrtTransform;
using Aurel::Transform;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

glm::mat4 translation(float x, float y, float z) {
    return glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z));
}

// A matrix no update computes, to see which world matrices a frame wrote.
const glm::mat4 kUntouched = glm::mat4(7.0f);

// An engine with the spatial aspect and a scene of
//
//     root (T: +1 x)
//       parent (no transform, volume)
//         child (T: +2 y, volume)
//           grandchild (T: scale 2, volume)
//         sibling (T: +3 z, volume)
//       other (T: -5 x)
class SpatialAspectTest : public testing::Test {
protected:
    // The aspect is registered before the root is set, so it is in place when setRootEntity brings
    // in the finished scene. The raw pointers taken on the way stay good after std::move(scene),
    // because the move passes on ownership of the root and leaves the entities where they are.
    SpatialAspectTest() {
        spatial = engine.registerAspect(std::make_unique<Aurel::SpatialAspect>());
        auto scene = makeEntity("root");
        root = scene.get();
        rootTransform = addTransform(root, translation(1, 0, 0));
        parent = root->addChildEntity(makeEntity("parent"));
        parentVolume = addVolume(parent);
        child = parent->addChildEntity(makeEntity("child"));
        childTransform = addTransform(child, translation(0, 2, 0));
        childVolume = addVolume(child);
        grandchild = child->addChildEntity(makeEntity("grandchild"));
        grandchildTransform = addTransform(grandchild, glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)));
        grandchildVolume = addVolume(grandchild);
        sibling = parent->addChildEntity(makeEntity("sibling"));
        siblingTransform = addTransform(sibling, translation(0, 0, 3));
        siblingVolume = addVolume(sibling);
        other = root->addChildEntity(makeEntity("other"));
        otherTransform = addTransform(other, translation(-5, 0, 0));
        engine.setRootEntity(std::move(scene));
    }

    static Transform* addTransform(Entity* entity, const glm::mat4& local) {
        auto* transform = entity->addComponent(std::make_unique<Transform>());
        transform->localMatrix = local;
        return transform;
    }

    // With the default radius of 0.5, parent and sibling are hit by a cast through the centre
    // pixel, while child and grandchild, centred 2 above that line, are missed even though the
    // grandchild's scale doubles its radius to 1.
    static BoundingVolume* addVolume(Entity* entity, float radius = 0.5f) {
        auto* volume = entity->addComponent(std::make_unique<BoundingVolume>());
        volume->localBoundingSphere = BoundingSphere{glm::vec3(0.0f), radius};
        return volume;
    }

    // Binds the given world matrix before the first frame, when the aspect still has to write it,
    // so that frame must run into the binding. No entity of the scene sits at (9, 9, 9), so the
    // last check shows that the failed write left the bound value standing.
    void expectBoundWorldMatrixRaises(TarnBindings::Property<glm::mat4>& worldMatrix) {
        TarnBindings::Property<glm::mat4> source{translation(9, 9, 9)};
        worldMatrix = TarnBindings::makeBoundProperty([](const glm::mat4& m) { return m; }, source);
        EXPECT_THROW(engine.processFrame(), TarnBindings::ReadOnlyProperty);
        EXPECT_EQ(worldMatrix.get(), translation(9, 9, 9));
    }

    // The engine is handed both the aspect and the scene; the pointers below only observe them. A
    // test that destroys or replaces entities must not follow the pointers to them afterwards.
    Aurel::AspectEngine engine;
    Aurel::SpatialAspect* spatial = nullptr;
    Entity* root = nullptr;
    Entity* parent = nullptr;
    Entity* child = nullptr;
    Entity* grandchild = nullptr;
    Entity* sibling = nullptr;
    Entity* other = nullptr;
    Transform* rootTransform = nullptr;
    Transform* childTransform = nullptr;
    Transform* grandchildTransform = nullptr;
    Transform* siblingTransform = nullptr;
    Transform* otherTransform = nullptr;
    BoundingVolume* parentVolume = nullptr;
    BoundingVolume* childVolume = nullptr;
    BoundingVolume* grandchildVolume = nullptr;
    BoundingVolume* siblingVolume = nullptr;
};

} // namespace

TEST_F(SpatialAspectTest, IsNamedAndGivesEachTrackerItsBit) {
    EXPECT_EQ(spatial->objectName(), "Spatial Aspect");
    // Each tracker has a bit of its own, so changesPending can report them together as one mask: 1
    // | 2 | 4 = 7 while the new scene waits for its first frame, and 0 once that frame has dealt
    // with it.
    EXPECT_EQ(spatial->entityTracker().bit(), 1u);
    EXPECT_EQ(spatial->transformTracker().bit(), 2u);
    EXPECT_EQ(spatial->boundingVolumeTracker().bit(), 4u);
    EXPECT_EQ(spatial->changesPending(), 1u | 2u | 4u);
    engine.processFrame();
    EXPECT_EQ(spatial->changesPending(), 0u);
}

TEST_F(SpatialAspectTest, TheFirstFrameComputesEveryWorldMatrix) {
    // The child already has its local matrix here, yet its world matrix is still the identity:
    // setting up the scene computes nothing.
    EXPECT_EQ(childTransform->worldMatrix.get(), glm::mat4(1.0f));
    EXPECT_EQ(childVolume->worldMatrix.get(), glm::mat4(1.0f));
    engine.processFrame();

    EXPECT_EQ(rootTransform->worldMatrix.get(), translation(1, 0, 0));
    // An entity without a transform passes its parent's world matrix on.
    EXPECT_EQ(parentVolume->worldMatrix.get(), translation(1, 0, 0));
    // Root's +1 x and the child's own +2 y add up, as the parent between them contributes no
    // matrix.
    EXPECT_EQ(childTransform->worldMatrix.get(), translation(1, 2, 0));
    EXPECT_EQ(childVolume->worldMatrix.get(), translation(1, 2, 0));
    EXPECT_EQ(grandchildVolume->worldMatrix.get(),
              translation(1, 2, 0) * glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)));
    // The sphere's centre is the local origin, so the scale leaves it at (1, 2, 0) and only
    // stretches the radius: 0.5 * 2 = 1.
    EXPECT_EQ(grandchildVolume->worldBoundingSphere.get(), (BoundingSphere{glm::vec3(1, 2, 0), 1.0f}));
    EXPECT_EQ(siblingVolume->worldMatrix.get(), translation(1, 0, 3));
    EXPECT_EQ(otherTransform->worldMatrix.get(), translation(-4, 0, 0));
}

TEST_F(SpatialAspectTest, MovingAnEntityUnderANewParentUpdatesItsWorldMatrixOnTheNextFrame) {
    engine.processFrame();
    // takeChildEntity hands over the ownership of the child, which goes straight on to its new
    // parent with the grandchild and the components still attached.
    other->addChildEntity(parent->takeChildEntity(child));
    // Moving the entity does not recompute anything by itself, so the old position stands until
    // the frame runs.
    EXPECT_EQ(childTransform->worldMatrix.get(), translation(1, 2, 0));

    engine.processFrame();
    // The new chain is root +1 x, other -5 x and the child's +2 y, which makes (-4, 2, 0).
    EXPECT_EQ(childTransform->worldMatrix.get(), translation(-4, 2, 0));
    EXPECT_EQ(childVolume->worldMatrix.get(), translation(-4, 2, 0));
    EXPECT_EQ(grandchildTransform->worldMatrix.get(),
              translation(-4, 2, 0) * glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)));
    EXPECT_EQ(grandchildVolume->worldMatrix.get(), grandchildTransform->worldMatrix.get());
}

// Everything outside the changed transform's subtree keeps what it holds, and
// the update starts from the world matrix above the change, not from the
// root.
TEST_F(SpatialAspectTest, AChangedTransformUpdatesOnlyItsSubtreeStartingFromThePartsAbove) {
    engine.processFrame();
    // These values are written after the scene has settled, so any of them that the next frame
    // recomputes loses its marker. The root's has a second use: it is the nearest world matrix
    // above the child, since parent has no transform.
    rootTransform->worldMatrix = kUntouched;
    siblingTransform->worldMatrix = kUntouched;
    siblingVolume->worldMatrix = kUntouched;
    parentVolume->worldMatrix = kUntouched;
    otherTransform->worldMatrix = kUntouched;

    childTransform->localMatrix = translation(0, 4, 0);
    engine.processFrame();

    // Starting from root's stored matrix, with 7 on its diagonal, the last column becomes (0, 28,
    // 0, 7). An update that recomputed the root first would give (1, 4, 0, 1) instead.
    EXPECT_EQ(childTransform->worldMatrix.get(), kUntouched * translation(0, 4, 0));
    EXPECT_EQ(childVolume->worldMatrix.get(), kUntouched * translation(0, 4, 0));
    EXPECT_EQ(grandchildTransform->worldMatrix.get(),
              kUntouched * translation(0, 4, 0) * glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)));
    EXPECT_EQ(grandchildVolume->worldMatrix.get(), grandchildTransform->worldMatrix.get());
    for (const auto* untouched : {rootTransform, siblingTransform, otherTransform}) {
        EXPECT_EQ(untouched->worldMatrix.get(), kUntouched);
    }
    EXPECT_EQ(siblingVolume->worldMatrix.get(), kUntouched);
    EXPECT_EQ(parentVolume->worldMatrix.get(), kUntouched);
}

TEST_F(SpatialAspectTest, TwoChangedTransformsUpdateFromTheirCommonAncestor) {
    engine.processFrame();
    rootTransform->worldMatrix = kUntouched;
    otherTransform->worldMatrix = kUntouched;

    // The two changed entities meet at parent, which has no transform, so both results have to
    // build on the marker held by root.
    grandchildTransform->localMatrix = translation(0, 0, 1);
    siblingTransform->localMatrix = translation(0, 0, 6);
    engine.processFrame();

    EXPECT_EQ(siblingTransform->worldMatrix.get(), kUntouched * translation(0, 0, 6));
    // The child's unchanged +2 y and the grandchild's new +1 z make (0, 2, 1). The grandchild's
    // earlier scale is gone, because the assignment replaced its whole local matrix.
    EXPECT_EQ(grandchildVolume->worldMatrix.get(), kUntouched * translation(0, 2, 1));
    EXPECT_EQ(rootTransform->worldMatrix.get(), kUntouched);
    EXPECT_EQ(otherTransform->worldMatrix.get(), kUntouched);
}

TEST_F(SpatialAspectTest, AnSrtTransformChangeReachesTheVolumesBelow) {
    Entity* moving = root->addChildEntity(makeEntity("moving"));
    auto* srt = moving->addComponent(std::make_unique<SrtTransform>());
    BoundingVolume* volume = addVolume(moving);
    engine.processFrame();

    // The local matrix is never assigned here: it follows from the translation, and that derived
    // change has to be enough to schedule an update.
    srt->translation = glm::vec3(0, 0, -2);
    engine.processFrame();
    // Root's +1 x and the new -2 z place the centre, and without a scale the radius stays 0.5.
    EXPECT_EQ(volume->worldBoundingSphere.get(), (BoundingSphere{glm::vec3(1, 0, -2), 0.5f}));
}

TEST_F(SpatialAspectTest, ComponentsAddedLaterAreUpdatedOnTheNextFrame) {
    engine.processFrame();
    // Both components join entities that have already been through a frame, so the aspect must
    // pick them up without the root being set again.
    BoundingVolume* added = addVolume(other);
    Transform* addedTransform = addTransform(parent, translation(0, 1, 0));
    engine.processFrame();

    EXPECT_EQ(added->worldMatrix.get(), translation(-4, 0, 0));
    EXPECT_EQ(addedTransform->worldMatrix.get(), translation(1, 1, 0));
    // Nothing on the child changed, but the transform added to its parent now lies between it and
    // root: 1 + 2 = 3 in y.
    EXPECT_EQ(childTransform->worldMatrix.get(), translation(1, 3, 0));
}

// The world matrices of transforms and volumes are the aspect's to write; one
// that a caller bound makes the update raise the read-only error.
TEST_F(SpatialAspectTest, WritingABoundTransformWorldMatrixRaisesTheReadOnlyError) {
    expectBoundWorldMatrixRaises(childTransform->worldMatrix);
}

TEST_F(SpatialAspectTest, WritingABoundVolumeWorldMatrixRaisesTheReadOnlyError) {
    expectBoundWorldMatrixRaises(siblingVolume->worldMatrix);
}

namespace {

// A camera at (1, 0, 10) looking down -z at a 100 × 100 viewport: its
// centre pixel casts along the line x = 1, y = 0.
struct Camera {
    glm::vec4 viewport{0.0f, 0.0f, 100.0f, 100.0f};
    glm::mat4 view = glm::lookAt(glm::vec3(1, 0, 10), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0));
    glm::mat4 projection = Aurel::lensProjection(45.0f, 1.0f, -0.5f, 0.5f, -0.5f, 0.5f, 1.0f, 100.0f, false);
    glm::vec2 centre{50.0f, 50.0f};
};

} // namespace

// The volumes on the line through the centre pixel are root's parent
// (1, 0, 0) and the sibling (1, 0, 3); they come in tracking order, not in
// order of distance.
TEST_F(SpatialAspectTest, ScreenCastReturnsTheHitsInTrackingOrder) {
    // Without this frame the volumes would still hold identity world matrices and the cast would
    // test them in the wrong places.
    engine.processFrame();
    const Camera camera;
    const auto hits = spatial->screenCast(camera.centre, camera.viewport, camera.view, camera.projection);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].volume, parentVolume);
    EXPECT_EQ(hits[0].entity, parent);
    EXPECT_EQ(hits[1].volume, siblingVolume);
    // World distances from the near plane at z = 9.
    EXPECT_NEAR(hits[0].distance, 8.5f, 1e-3f);
    // The sibling's sphere, centred at z = 3, is entered at 3 + 0.5 = 3.5, which is 9 - 3.5 = 5.5
    // away. The parent's is entered at z = 0.5, 8.5 away, so the farther hit comes first in the
    // list.
    EXPECT_NEAR(hits[1].distance, 5.5f, 1e-3f);
    EXPECT_NEAR(hits[1].worldIntersection.z, 3.5f, 1e-3f);

    // Rays through pixels on the border of the viewport spread away from the centre line and pass
    // every volume.
    EXPECT_THAT(spatial->screenCast({0.0f, 50.0f}, camera.viewport, camera.view, camera.projection),
                IsEmpty());
    EXPECT_THAT(spatial->screenCast({50.0f, 100.0f}, camera.viewport, camera.view, camera.projection),
                IsEmpty());
}

TEST_F(SpatialAspectTest, ScreenCastAppendsToTheCallersList) {
    engine.processFrame();
    const Camera camera;
    // The list starts with one default hit, so 1 + 2 = 3 shows that this overload neither clears
    // nor overwrites what the caller has collected.
    std::vector<Aurel::RayHit> hits(1);
    spatial->screenCast(camera.centre, camera.viewport, camera.view, camera.projection, hits);
    EXPECT_EQ(hits.size(), 3u);
}

TEST_F(SpatialAspectTest, AnEntityTakenOutOfTheSceneIsNoLongerCast) {
    engine.processFrame();
    const Camera camera;
    // Holding on to the entity keeps its components alive, so its absence from the cast comes from
    // the tracking and not from its destruction. The trackers let go at once, before any frame
    // runs.
    std::unique_ptr<Entity> away = parent->takeChildEntity(sibling);
    EXPECT_FALSE(spatial->boundingVolumeTracker().isTracked(siblingVolume));
    EXPECT_FALSE(spatial->transformTracker().isTracked(siblingTransform));
    engine.processFrame();
    const auto hits = spatial->screenCast(camera.centre, camera.viewport, camera.view, camera.projection);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].volume, parentVolume);

    // Coming back into the scene has to track the volume again, which brings the count back to
    // two.
    parent->addChildEntity(std::move(away));
    engine.processFrame();
    EXPECT_EQ(spatial->screenCast(camera.centre, camera.viewport, camera.view, camera.projection).size(), 2u);
}

TEST_F(SpatialAspectTest, ADestroyedEntityLeavesNoVolumeBehind) {
    engine.processFrame();
    // The sibling is destroyed within this statement, so siblingVolume and siblingTransform dangle
    // from here on. The next frame and the cast must not reach them through a tracker.
    parent->takeChildEntity(sibling).reset();
    engine.processFrame();
    const Camera camera;
    const auto hits = spatial->screenCast(camera.centre, camera.viewport, camera.view, camera.projection);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].volume, parentVolume);
}

TEST_F(SpatialAspectTest, ReplacingTheRootDropsTrackingAndTracksTheNewScene) {
    engine.processFrame();
    auto scene = makeEntity("new root");
    Entity* newRoot = scene.get();
    Transform* newTransform = addTransform(newRoot, translation(1, 0, 3));
    Entity* leaf = newRoot->addChildEntity(makeEntity("leaf"));
    BoundingVolume* leafVolume = addVolume(leaf);
    // Until this call the new tree is unknown to the aspect and the old one is still tracked. The
    // checks below use only pointers into the new tree.
    engine.setRootEntity(std::move(scene));

    // ElementsAre also compares the order, parent before child, and would fail on any entry left
    // over from the old scene.
    EXPECT_THAT(spatial->entityTracker().tracked(), ElementsAre(newRoot, leaf));
    EXPECT_THAT(spatial->transformTracker().tracked(), ElementsAre(newTransform));
    EXPECT_THAT(spatial->boundingVolumeTracker().tracked(), ElementsAre(leafVolume));

    engine.processFrame();
    EXPECT_EQ(leafVolume->worldMatrix.get(), translation(1, 0, 3));
    const Camera camera;
    const auto hits = spatial->screenCast(camera.centre, camera.viewport, camera.view, camera.projection);
    // The leaf has no transform and takes (1, 0, 3) from the new root, which puts its sphere on
    // the centre pixel's line.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].volume, leafVolume);

    // A null root is a valid state: the trackers end up empty, nothing is left pending, and a
    // further frame must run without a scene.
    engine.setRootEntity(nullptr);
    EXPECT_THAT(spatial->entityTracker().tracked(), IsEmpty());
    EXPECT_THAT(spatial->boundingVolumeTracker().tracked(), IsEmpty());
    EXPECT_EQ(spatial->changesPending(), 0u);
    engine.processFrame();
}

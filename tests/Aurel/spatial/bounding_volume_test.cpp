/*
 * Checks how a bounding volume derives its world sphere and box, and how rays are tested against
 * them. The local shapes and the world matrix are the inputs; the world shapes are computed from
 * them, follow each change and refuse assignment. Ray tests then work on the world sphere and
 * report hits that point back to the volume and its entity.
 */
#include "Aurel/spatial/bounding_volume.h"
#include "Aurel/core/entity.h"
#include "TarnBindings/property.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <memory>

using Aurel::BoundingBox;
using Aurel::BoundingSphere;
using Aurel::BoundingVolume;
using Aurel::Ray;

TEST(BoundingVolumeTest, WorldSphereAndBoxFollowTheWorldMatrixAndTheLocalShape) {
    BoundingVolume volume;
    volume.localBoundingSphere = BoundingSphere{glm::vec3(1.0f, 0.0f, 0.0f), 1.0f};
    volume.localBoundingBox = BoundingBox{glm::vec3(-1.0f), glm::vec3(1.0f)};
    // No matrix has been set yet, so the world sphere equals the local one.
    EXPECT_EQ(volume.worldBoundingSphere.get(), (BoundingSphere{glm::vec3(1.0f, 0.0f, 0.0f), 1.0f}));

    // The scale applies before the translation: the centre (1, 0, 0) doubles to (2, 0, 0) and then
    // moves up to (2, 5, 0). In y, the box's -1..1 becomes -2..2 and then 3..7.
    volume.worldMatrix =
        glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 5.0f, 0.0f)), glm::vec3(2.0f));
    EXPECT_EQ(volume.worldBoundingSphere.get(), (BoundingSphere{glm::vec3(2.0f, 5.0f, 0.0f), 2.0f}));
    EXPECT_EQ(volume.worldBoundingBox.get(),
              (BoundingBox{glm::vec3(-2.0f, 3.0f, -2.0f), glm::vec3(2.0f, 7.0f, 2.0f)}));

    volume.localBoundingSphere = BoundingSphere{glm::vec3(0.0f), 0.5f};
    // Changing only the local shape is enough: the matrix stays in force and doubles the radius
    // 0.5 to 1.
    EXPECT_EQ(volume.worldBoundingSphere.get(), (BoundingSphere{glm::vec3(0.0f, 5.0f, 0.0f), 1.0f}));
}

TEST(BoundingVolumeTest, WorldSphereAndBoxAreReadOnly) {
    BoundingVolume volume;
    EXPECT_THROW(volume.worldBoundingSphere = (BoundingSphere{glm::vec3(1.0f), 1.0f}),
                 TarnBindings::ReadOnlyProperty);
    EXPECT_THROW(volume.worldBoundingBox = (BoundingBox{glm::vec3(1.0f), glm::vec3(2.0f)}),
                 TarnBindings::ReadOnlyProperty);
    // The refused assignments must leave the defaults untouched.
    EXPECT_EQ(volume.worldBoundingSphere.get(), BoundingSphere{});
    EXPECT_EQ(volume.worldBoundingBox.get(), BoundingBox{});
}

// The ray test uses the world sphere, and each hit names the volume and its
// entity.
TEST(BoundingVolumeTest, RayHitsTestTheWorldSphere) {
    Aurel::Entity entity;
    // The entity takes ownership, so the raw pointer is good only while the entity lives.
    auto* volume = entity.addComponent(std::make_unique<BoundingVolume>());
    volume->localBoundingSphere = BoundingSphere{glm::vec3(0.0f), 1.0f};
    volume->worldMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -10.0f));
    const Ray down{glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f), 100.0f};

    const auto hits = volume->rayHits(down);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].entity, &entity);
    EXPECT_EQ(hits[0].volume, volume);
    // The sphere's centre is 10 units away and its radius is 1, so the ray enters at 9.
    EXPECT_FLOAT_EQ(hits[0].distance, 9.0f);
    EXPECT_EQ(hits[0].worldIntersection, glm::vec3(0.0f, 0.0f, -9.0f));

    // A length of 8 ends the ray one unit short of the surface.
    EXPECT_TRUE(volume->rayHits(Ray{glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f), 8.0f}).empty());
    // Back at the origin, the sphere of radius 1 is missed by a ray passing 5 units to its side.
    volume->worldMatrix = glm::mat4(1.0f);
    EXPECT_TRUE(
        volume->rayHits(Ray{glm::vec3(5.0f, 0.0f, 0.0f), glm::vec3(0.0f, 0.0f, -1.0f), 100.0f}).empty());
}

TEST(BoundingVolumeTest, AppendingKeepsEarlierHits) {
    BoundingVolume volume;
    volume.localBoundingSphere = BoundingSphere{glm::vec3(0.0f), 1.0f};
    // A default hit, recognisable by its null volume, stands in for one found earlier.
    std::vector<Aurel::RayHit> hits(1);
    volume.appendRayHits(Ray{glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f, 0.0f, -1.0f), 10.0f}, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].volume, nullptr);
    EXPECT_EQ(hits[1].volume, &volume);
    // From z = 5 to the near surface at z = 1.
    EXPECT_FLOAT_EQ(hits[1].distance, 4.0f);
}

#include "Aurel/core/aspect_engine.h"
#include "Aurel/spatial/picking/cached_triangle_visitor.h"
#include "Aurel/core/entity.h"
#include "Aurel/scene/material.h"
#include "Aurel/scene/mesh.h"
#include "Aurel/formats/mesh_data.h"
#include "Aurel/scene/mesh_renderer.h"
#include "Aurel/scene/spirv_shader_program.h"
#include "Aurel/cameras/lens_projection.h"
#include "Aurel/spatial/spatial_aspect.h"
#include "Aurel/spatial/srt_transform.h"
#include "Aurel/spatial/picking/triangle_bounding_volume.h"
#include "Aurel/spatial/picking/triangle_ray_hits.h"
#include "TarnBindings/expression.h"
#include "scene_recorder.h"
#include "test_shaders.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

using Aurel::Entity;
using Aurel::Ray;
using Aurel::RayHit;
using Aurel::TriangleBoundingVolume;
using testing::IsEmpty;

namespace {

// A square of side 2 in the local z = 0 plane, two counter-clockwise
// triangles facing +z, and a third triangle far off to the side that no ray
// below comes near.
Aurel::MeshData square() {
    Aurel::MeshData data;
    for (glm::vec3 p : {glm::vec3(-1, -1, 0), glm::vec3(1, -1, 0), glm::vec3(1, 1, 0), glm::vec3(-1, 1, 0),
                        glm::vec3(20, 0, 0), glm::vec3(22, 0, 0), glm::vec3(20, 2, 0)})
        data.vertices.push_back({.position = p});
    data.indices = {0, 1, 2, 0, 2, 3, 4, 5, 6};
    return data;
}

// A segment along -z through the local point (x, y), from z = 10 to z = -10.
Ray downwards(float x, float y) {
    return {glm::vec3(x, y, 10.0f), glm::vec3(0, 0, -1), 20.0f};
}

// The square's entity (transform, triangle volume) under a root, in an engine
// with the spatial aspect. The transform moves the square to z = -4 and
// stretches it: x by 2, y by 3. The mesh renderer the volume tests is the
// fixture's own, so that a test can destroy it.
class TriangleBoundingVolumeTest : public testing::TestWithParam<bool> {
protected:
    TriangleBoundingVolumeTest() {
        program.vertexShader = aurel_test::testShaderPath("vertex_position.vert");
        material.shaderProgram = &program;
        mesh.setMeshData(square());

        spatial = engine.registerAspect(std::make_unique<Aurel::SpatialAspect>());
        auto scene = makeEntity("root");
        model = scene->addChildEntity(makeEntity("model"));
        transform = model->addComponent(std::make_unique<Aurel::SrtTransform>());
        transform->translation = glm::vec3(0, 0, -4);
        transform->scale = glm::vec3(2, 3, 1);
        renderer->mesh = &mesh;
        renderer->material = &material;
        volume = model->addComponent(std::make_unique<TriangleBoundingVolume>());
        volume->cacheTriangles = GetParam();
        volume->meshRenderer = renderer;
        engine.setRootEntity(std::move(scene));
        engine.processFrame();
    }

    // The hits of a world ray, with both sides of the triangles counting.
    std::vector<RayHit> cast(const Ray& ray) { return volume->rayHits(ray); }

    Aurel::SpirVShaderProgram program;
    Aurel::Material material;
    Aurel::Mesh mesh;
    std::unique_ptr<Aurel::MeshRenderer> ownedRenderer = std::make_unique<Aurel::MeshRenderer>();
    Aurel::MeshRenderer* renderer = ownedRenderer.get();
    Aurel::AspectEngine engine;
    Aurel::SpatialAspect* spatial = nullptr;
    Entity* model = nullptr;
    Aurel::SrtTransform* transform = nullptr;
    TriangleBoundingVolume* volume = nullptr;
};

TEST_P(TriangleBoundingVolumeTest, TakesTheMeshRenderersSphereAsItsLocalSphere) {
    const Aurel::BoundingSphere expected = renderer->localBoundingSphere();
    EXPECT_EQ(volume->localBoundingSphere.get(), expected);
    EXPECT_GT(expected.radius, 0.0f);
    // Copied, not taken: the renderer still answers the same.
    EXPECT_EQ(renderer->localBoundingSphere(), expected);
}

// Hits come in the mesh's local space, are reported in world space, and their
// distance is the fraction of the ray's length.
TEST_P(TriangleBoundingVolumeTest, HitsTheTrianglesInWorldSpaceWithDistancesAsFractions) {
    // Local (0.25, 0.5) lies in the second triangle (0, 2, 3); in the world at (0.5, 1.5, -4).
    const std::vector<RayHit> hits = cast({glm::vec3(0.5f, 1.5f, 6.0f), glm::vec3(0, 0, -1), 20.0f});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].entity, model);
    EXPECT_EQ(hits[0].volume, volume);
    EXPECT_FLOAT_EQ(hits[0].distance, 0.5f);
    EXPECT_NEAR(glm::distance(hits[0].worldIntersection, glm::vec3(0.5f, 1.5f, -4.0f)), 0.0f, 1e-5f);

    // Outside the square in the world, although inside it locally: the
    // stretch is applied.
    EXPECT_THAT(cast({glm::vec3(0.5f, 3.5f, 6.0f), glm::vec3(0, 0, -1), 20.0f}), IsEmpty());
}

// Both windings of every triangle count unless back faces are culled; a ray
// that crosses the sphere between triangles has no hits.
TEST_P(TriangleBoundingVolumeTest, BackFacesCountOnlyWhenNotCulled) {
    const Ray fromFront{glm::vec3(0.5f, -1.5f, 6.0f), glm::vec3(0, 0, -1), 20.0f};
    const Ray fromBehind{glm::vec3(0.5f, -1.5f, -14.0f), glm::vec3(0, 0, 1), 20.0f};
    ASSERT_TRUE(volume->cullBackFaces.get());
    EXPECT_EQ(cast(fromFront).size(), 1u);
    EXPECT_THAT(cast(fromBehind), IsEmpty());

    volume->cullBackFaces = false;
    EXPECT_EQ(cast(fromFront).size(), 1u);
    const std::vector<RayHit> behind = cast(fromBehind);
    ASSERT_EQ(behind.size(), 1u);
    EXPECT_FLOAT_EQ(behind[0].distance, 0.5f);

    // Through the sphere, past the square's corner, away from the far triangle.
    EXPECT_THAT(cast({glm::vec3(2.5f, 3.5f, 6.0f), glm::vec3(0, 0, -1), 20.0f}), IsEmpty());
}

// The cached triangles hold both windings when back faces count, and follow
// the mesh when its vertices change.
TEST_P(TriangleBoundingVolumeTest, TheCacheFollowsTheSettingsAndTheMesh) {
    if (!GetParam()) {
        EXPECT_THAT(volume->cachedTriangles(), IsEmpty());
        return;
    }
    EXPECT_EQ(volume->cachedTriangles().size(), 3u);
    volume->cullBackFaces = false;
    ASSERT_EQ(volume->cachedTriangles().size(), 6u);
    EXPECT_EQ(volume->cachedTriangles()[1].indices, (std::array<uint32_t, 3>{2, 1, 0}));

    // Move the square up by 10 locally: the old place has no hits any more,
    // the new one has, and the sphere moved with it.
    Aurel::MeshData moved = square();
    for (auto& vertex : moved.vertices)
        vertex.position.z += 10.0f;
    mesh.setMeshData(moved);
    EXPECT_FLOAT_EQ(volume->localBoundingSphere.get().center.z, 10.0f);
    engine.processFrame();
    EXPECT_THAT(cast({glm::vec3(0.5f, 1.5f, -1.0f), glm::vec3(0, 0, -1), 5.0f}), IsEmpty());
    EXPECT_EQ(cast({glm::vec3(0.5f, 1.5f, 9.0f), glm::vec3(0, 0, -1), 5.0f}).size(), 1u);
}

// Both ways of testing give the scan's answer: the same triangles in the same
// order, at the same fractions.
TEST_P(TriangleBoundingVolumeTest, CachedAndWalkedTrianglesAgreeWithTheScan) {
    volume->cullBackFaces = false;
    volume->primitiveTopology = TarnGpu::PrimitiveTopology::TriangleList;
    const Ray ray = downwards(0.0f, 0.0f); // through the shared edge of the two triangles
    const std::vector<RayHit> world = cast({glm::vec3(0.0f, 0.0f, 6.0f), glm::vec3(0, 0, -1), 20.0f});

    Aurel::CachedTriangleVisitor all(false);
    all.traverse(*renderer->triangleSource(TarnGpu::PrimitiveTopology::TriangleList));
    std::vector<Aurel::TriangleRayHit> expected;
    Aurel::scanTriangleRayHits(ray, all.triangles, expected);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(world.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(world[i].distance, expected[i].distance) << i;
}

// A mesh renderer that goes away leaves the volume pointing at nothing; the
// next cast simply has no hits.
TEST_P(TriangleBoundingVolumeTest, ADestroyedMeshRendererLeavesNoHits) {
    const Ray ray{glm::vec3(0.5f, 1.5f, 6.0f), glm::vec3(0, 0, -1), 20.0f};
    ASSERT_EQ(cast(ray).size(), 1u);
    ownedRenderer.reset();
    EXPECT_EQ(volume->meshRenderer.get(), nullptr);
    EXPECT_EQ(volume->localBoundingSphere.get(), Aurel::BoundingSphere{});
    engine.processFrame();
    EXPECT_THAT(cast(ray), IsEmpty());
}

// The same with a bound `meshRenderer`, which cannot be cleared: the volume
// stops using the renderer all the same.
TEST_P(TriangleBoundingVolumeTest, ADestroyedMeshRendererIsDroppedEvenWhenThePointerIsBound) {
    TarnBindings::Property<Aurel::MeshRenderer*> source{renderer};
    volume->meshRenderer = TarnBindings::makeBoundProperty([](Aurel::MeshRenderer* r) { return r; }, source);
    const Ray ray{glm::vec3(0.5f, 1.5f, 6.0f), glm::vec3(0, 0, -1), 20.0f};
    ASSERT_EQ(cast(ray).size(), 1u);
    ownedRenderer.reset();
    EXPECT_THAT(cast(ray), IsEmpty());
}

TEST_P(TriangleBoundingVolumeTest, ABoundLocalSphereRaisesTheReadOnlyErrorOnRefresh) {
    TarnBindings::Property<Aurel::BoundingSphere> source{Aurel::BoundingSphere{glm::vec3(0.0f), 50.0f}};
    volume->localBoundingSphere =
        TarnBindings::makeBoundProperty([](const Aurel::BoundingSphere& s) { return s; }, source);
    EXPECT_THROW(volume->cullBackFaces = false, TarnBindings::ReadOnlyProperty);
    // Destroying the renderer must not throw out of its destructor all the same.
    ownedRenderer.reset();
    EXPECT_THAT(cast({glm::vec3(0.5f, 1.5f, 6.0f), glm::vec3(0, 0, -1), 20.0f}), IsEmpty());
}

// A cast from a known camera through the centre of the view: the camera at
// (0.5, 1.5, 6) looking down -z, near plane 1 and far plane 21, so the ray
// runs from z = 5 to z = -15 and meets the square's second triangle (at
// z = -4, local (0.25, 0.5)) 9/20 of the way.
TEST_P(TriangleBoundingVolumeTest, AScreenCastThroughTheCentreHitsTheSquare) {
    const glm::vec4 viewport{0.0f, 0.0f, 100.0f, 100.0f};
    const glm::mat4 view =
        glm::lookAt(glm::vec3(0.5f, 1.5f, 6), glm::vec3(0.5f, 1.5f, 0), glm::vec3(0, 1, 0));
    const glm::mat4 projection =
        Aurel::lensProjection(45.0f, 1.0f, -0.5f, 0.5f, -0.5f, 0.5f, 1.0f, 21.0f, false);
    const std::vector<RayHit> hits = spatial->screenCast({50.0f, 50.0f}, viewport, view, projection);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].volume, volume);
    EXPECT_NEAR(hits[0].distance, 9.0f / 20.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(hits[0].worldIntersection, glm::vec3(0.5f, 1.5f, -4)), 0.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(CachedAndWalked, TriangleBoundingVolumeTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Cached" : "Walked";
                         });

TEST(TriangleBoundingVolumeWithoutRenderer, HasAZeroSphereAndNoHits) {
    TriangleBoundingVolume volume;
    EXPECT_EQ(volume.localBoundingSphere.get(), Aurel::BoundingSphere{});
    // The zero sphere at the origin lies on this ray; the missing renderer still gives nothing.
    EXPECT_THAT(volume.rayHits(downwards(0.0f, 0.0f)), IsEmpty());
}

} // namespace

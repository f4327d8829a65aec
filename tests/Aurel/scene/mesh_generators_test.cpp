/*
 * Compares generated spheres and planes with values worked out by hand: vertex and index counts,
 * selected positions, normals, texture coordinates and triangle order. Vertices lie row by row, so
 * the tests find one as row times row length plus column, and the expected indices follow from the
 * same rule. The transform passed to a generator is baked into the vertices, with normals treated
 * differently from positions. Parameters that span no surface must give empty meshes.
 */
#include "Aurel/scene/mesh_generators.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace {

// Uses an absolute tolerance because sines and cosines of multiples of π do not come out as exact
// zeros in floating point. Each axis is checked even if an earlier one fails.
void expectNear(glm::vec3 actual, glm::vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

TEST(MeshGenerators, SphereCountsAndIndexRange) {
    auto mesh = Aurel::generateSphere(24, 24, 1.0f, glm::mat4(1.0f));
    // There are (24 + 1) × (24 + 1) vertices. Each polar cap has 24 triangles and the 22 rings
    // between them have 24 quads each: 2 × 24 × 3 + 22 × 24 × 6 = 3312 indices.
    EXPECT_EQ(mesh.vertices.size(), 625u);
    EXPECT_EQ(mesh.indices.size(), 3312u);
    for (uint32_t index : mesh.indices)
        ASSERT_LT(index, mesh.vertices.size());
}

TEST(MeshGenerators, SphereVerticesFollowTheFormulas) {
    const uint32_t rings = 4, slices = 8;
    const float radius = 2.0f;
    const glm::mat4 transform = glm::translate(glm::mat4(1.0f), {1.0f, 2.0f, 3.0f});
    auto mesh = Aurel::generateSphere(rings, slices, radius, transform);
    // Each of the 5 rows has 9 vertices for 8 slices: the last repeats the position of the first
    // so that the texture coordinate can reach 1 at the seam.
    ASSERT_EQ(mesh.vertices.size(), 5u * 9u);
    const glm::vec3 centre(1.0f, 2.0f, 3.0f);

    // Vertex 0 is the top pole; a translation leaves normals alone.
    expectNear(mesh.vertices[0].position, centre + glm::vec3(0, radius, 0), "top pole");
    expectNear(mesh.vertices[0].normal, {0, 1, 0}, "top pole normal");
    EXPECT_FLOAT_EQ(mesh.vertices[0].texCoord.y, 1.0f);

    // Ring j = 2 (the equator), slice k = 2 (θ = π/2): direction +z.
    const auto& v = mesh.vertices[2 * (slices + 1) + 2];
    expectNear(v.position, centre + glm::vec3(0, 0, radius), "equator");
    expectNear(v.normal, {0, 0, 1}, "equator normal");
    EXPECT_FLOAT_EQ(v.texCoord.x, 2.0f / 8.0f);
    EXPECT_FLOAT_EQ(v.texCoord.y, 1.0f - 2.0f / 4.0f);

    // Last vertex: bottom pole at k = S, texture coordinate (1, 0).
    expectNear(mesh.vertices.back().position, centre - glm::vec3(0, radius, 0), "bottom pole");
    EXPECT_FLOAT_EQ(mesh.vertices.back().texCoord.x, 1.0f);
    EXPECT_FLOAT_EQ(mesh.vertices.back().texCoord.y, 0.0f);

    // First triangle of each part.
    const uint32_t w = slices + 1;
    // With w = 9 this is {9, 0, 10}: a cap triangle joins one pole vertex to two neighbours in row
    // 1.
    EXPECT_EQ((std::vector<uint32_t>(mesh.indices.begin(), mesh.indices.begin() + 3)),
              (std::vector<uint32_t>{w, 0, w + 1}));
    // The top cap takes 3 indices per slice, so the quads start at 24. The first one is {9, 10,
    // 18, 18, 10, 19}, two triangles sharing the edge 10–18.
    const size_t middle = 3 * slices;
    EXPECT_EQ((std::vector<uint32_t>(mesh.indices.begin() + middle, mesh.indices.begin() + middle + 6)),
              (std::vector<uint32_t>{w, w + 1, 2 * w, 2 * w, w + 1, 2 * w + 1}));
    // The bottom cap fills the last 24 indices. Row 3 starts at b = 27 and the pole row at 36,
    // which gives {28, 36, 27}.
    const size_t bottom = mesh.indices.size() - 3 * slices;
    const uint32_t b = w * (rings - 1);
    EXPECT_EQ((std::vector<uint32_t>(mesh.indices.begin() + bottom, mesh.indices.begin() + bottom + 3)),
              (std::vector<uint32_t>{b + 1, w * rings, b}));
}

TEST(MeshGenerators, NormalsUseTheInverseTransposeAndAreNotRenormalised) {
    // Stretch x by 4: a normal along x shrinks to 1/4, one along y stays.
    const glm::mat4 stretch = glm::scale(glm::mat4(1.0f), {4.0f, 1.0f, 1.0f});
    auto sphere = Aurel::generateSphere(4, 8, 1.0f, stretch);
    const auto& equatorX = sphere.vertices[2 * 9 + 0]; // θ = 0: direction +x
    expectNear(equatorX.position, {4, 0, 0}, "stretched position");
    expectNear(equatorX.normal, {0.25f, 0, 0}, "stretched normal");

    // A plane sheared so that its surface tilts: the normal stays perpendicular.
    glm::mat4 shear(1.0f);
    // glm indexes the column first, so this is column 0, row 1. The inverse transpose turns (0, 1,
    // 0) into (-1, 1, 0), whose length is √2, not 1.
    shear[0][1] = 1.0f; // y += x
    auto plane = Aurel::generatePlane(2.0f, 2.0f, {2, 2}, shear);
    // Vertices 0 and 1 are neighbours along x. Sheared, they differ by (2, 2, 0), whose dot
    // product with (-1, 1, 0) is zero.
    const glm::vec3 along = plane.vertices[1].position - plane.vertices[0].position;
    EXPECT_NEAR(glm::dot(along, plane.vertices[0].normal), 0.0f, 1e-5f);
    expectNear(plane.vertices[0].normal, {-1, 1, 0}, "sheared normal");
}

TEST(MeshGenerators, PlaneCountsPositionsAndWinding) {
    // The pair counts vertices per axis, not quads, so {2, 2} is a single quad, 2 wide in x and 4
    // deep in z.
    auto plane = Aurel::generatePlane(2.0f, 4.0f, {2, 2}, glm::mat4(1.0f));
    ASSERT_EQ(plane.vertices.size(), 4u);
    // Both triangles run counter-clockwise seen from +y, the side the normals point to. Swapping
    // two indices would turn a face over without changing any count.
    EXPECT_EQ(plane.indices, (std::vector<uint32_t>{0, 2, 1, 2, 3, 1}));
    expectNear(plane.vertices[0].position, {-1, 0, -2}, "first corner");
    expectNear(plane.vertices[3].position, {1, 0, 2}, "last corner");
    EXPECT_EQ(plane.vertices[1].texCoord, glm::vec2(1, 0));
    EXPECT_EQ(plane.vertices[2].texCoord, glm::vec2(0, 1));
    for (const auto& v : plane.vertices)
        expectNear(v.normal, {0, 1, 0}, "plane normal");

    auto grid = Aurel::generatePlane(1.0f, 1.0f, {5, 3}, glm::mat4(1.0f));
    EXPECT_EQ(grid.vertices.size(), 15u);
    // 5 × 3 vertices enclose 4 × 2 quads of 6 indices each.
    EXPECT_EQ(grid.indices.size(), 6u * 4 * 2);
    expectNear(grid.vertices[5 + 2].position, {0, 0, 0}, "centre of the 5 × 3 grid");
}

TEST(MeshGenerators, DegenerateParametersGiveEmptyMeshes) {
    // These would divide by zero or index past the vertices.
    EXPECT_TRUE(Aurel::generateSphere(1, 8, 1.0f, glm::mat4(1.0f)).vertices.empty());
    EXPECT_TRUE(Aurel::generateSphere(0, 8, 1.0f, glm::mat4(1.0f)).indices.empty());
    EXPECT_TRUE(Aurel::generateSphere(8, 0, 1.0f, glm::mat4(1.0f)).indices.empty());
    // A single vertex along an axis leaves zero intervals to divide the width by, so one is
    // refused just like zero.
    EXPECT_TRUE(Aurel::generatePlane(1.0f, 1.0f, {1, 5}, glm::mat4(1.0f)).vertices.empty());
    EXPECT_TRUE(Aurel::generatePlane(1.0f, 1.0f, {5, 0}, glm::mat4(1.0f)).vertices.empty());
}

} // namespace

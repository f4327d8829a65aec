/*
 * Checks the sphere computed from raw vertex and index bytes for a set of draw ranges. Each range
 * gives a first element, a count and an offset added to the indices; only vertices that these
 * reach may shape the sphere. Most tests share one constant mesh, and the ranges are picked to
 * hit, miss or overrun its data.
 */
#include "Aurel/spatial/local_bounding_sphere.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace Aurel;

namespace {

struct Mesh {
    std::vector<std::byte> vertices;
    std::vector<std::byte> indices;

    // Both lists are stored as plain bytes, the form the functions under test take.
    Mesh(const std::vector<glm::vec3>& points, const std::vector<uint32_t>& list)
        : vertices(points.size() * sizeof(glm::vec3))
        , indices(list.size() * sizeof(uint32_t)) {
        std::memcpy(vertices.data(), points.data(), vertices.size());
        std::memcpy(indices.data(), list.data(), indices.size());
    }
    VertexPositions positions() const { return {vertices, TarnGpu::Format::R32G32B32_SFLOAT, 0, 0}; }
};

// No index names vertex 3, and it lies far out, so including it by mistake would visibly shift the
// result.
const Mesh kMesh({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {100, 100, 100}, {0, 0, 4}}, {4, 0, 1, 2, 0});

} // namespace

TEST(LocalBoundingSphere, CoversTheVerticesTheDrawsRead) {
    // Indices 1..3 read vertices 0, 1, 2; vertex 3 is never drawn.
    const VertexRange range{1, 3, 0};
    const BoundingSphere s =
        localBoundingSphere(kMesh.positions(), VertexIndices(kMesh.indices), {&range, 1});
    // The three points span (0, 0, 0) to (2, 2, 0); the centre is the middle, and each point lies
    // √2 from it.
    EXPECT_EQ(s.center, glm::vec3(1, 1, 0));
    EXPECT_FLOAT_EQ(s.radius, std::sqrt(2.0f));
}

TEST(LocalBoundingSphere, AddsTheVertexOffsetToIndices) {
    // Index 0 plus offset 4 reads vertex 4; index 2 plus 4 is beyond the data.
    const VertexRange range{1, 1, 4};
    const BoundingSphere s =
        localBoundingSphere(kMesh.positions(), VertexIndices(kMesh.indices), {&range, 1});
    EXPECT_EQ(s.center, glm::vec3(0, 0, 4));
    EXPECT_EQ(s.radius, 0.0f);
}

TEST(LocalBoundingSphere, WithoutIndicesCountsVertices) {
    // Vertices 0, 1 and 4 are read. Both ranges feed one sphere: together they span (0, 0, 0) to
    // (2, 0, 4), with the middle at (1, 0, 2).
    const VertexRange ranges[] = {{0, 2, 0}, {4, 1, 0}};
    const BoundingSphere s = localBoundingSphere(kMesh.positions(), std::nullopt, ranges);
    EXPECT_EQ(s.center, glm::vec3(1, 0, 2));
}

TEST(LocalBoundingSphere, NoReadableVertexGivesAnInfiniteSphereAtTheOrigin) {
    const VertexRange pastTheEnd{7, 1000, 0};
    // Having no ranges and having a range that starts past the five indices must end the same way.
    for (const std::span<const VertexRange> ranges :
         {std::span<const VertexRange>(), std::span(&pastTheEnd, 1)}) {
        const BoundingSphere s = localBoundingSphere(kMesh.positions(), VertexIndices(kMesh.indices), ranges);
        EXPECT_EQ(s.center, glm::vec3(0));
        // Infinity sets "nothing known" apart from the zero radius of a single point.
        EXPECT_TRUE(std::isinf(s.radius));
    }
}

TEST(LocalBoundingSphere, NegativeOffsetIndicesAreSkipped) {
    // The indices 4, 0, 1, 2, 0 become 0, -4, -3, -2, -4; the negative ones must be dropped, not
    // wrapped to large unsigned values.
    const VertexRange range{0, 5, -4};
    const BoundingSphere s =
        localBoundingSphere(kMesh.positions(), VertexIndices(kMesh.indices), {&range, 1});
    EXPECT_EQ(s.center, glm::vec3(0, 0, 0)); // only index 4 - 4 = 0 is readable
    EXPECT_EQ(s.radius, 0.0f);
}

/*
 * Checks the way from raw vertex and index bytes to visited triangles. `VertexPositions` and
 * `VertexIndices` decode the bytes, a `TriangleSource` joins them with a topology, and `traverse`
 * forms the triangles and passes them to a visitor's `visit`. Most tests go through `walk`, whose
 * `Recorder` notes the indices and compares each position with a formula of its index, so a
 * decoding error shows up as well as a wrong triangle. The caching and intersecting visitors are
 * tested by calling `visit` directly.
 */
#include "Aurel/spatial/picking/cached_triangle_visitor.h"
#include "Aurel/spatial/picking/intersect_triangle_visitor.h"
#include "Aurel/spatial/picking/triangle_visitor.h"

#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <vector>

using namespace Aurel;
using testing::ElementsAre;
using Topology = TarnGpu::PrimitiveTopology;

namespace {

// Restarts strips and fans. In a plain list it acts like an index out of range and costs only the
// triangle that contains it.
constexpr uint32_t R = 0xFFFFFFFF;

template <typename T>
std::vector<std::byte> bytesOf(const std::vector<T>& values) {
    std::vector<std::byte> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// Records the vertex indices of every visited triangle and checks that each
// position is the one stored for that vertex (vertex k sits at (k, 2k, -k)).
class Recorder : public TriangleVisitor {
public:
    // The expected position depends on the index alone, so the same check serves every format,
    // stride and offset: vertex 3 has to arrive as (3, 6, -3) however it was stored.
    void visit(uint32_t i0, const glm::vec3& p0, uint32_t i1, const glm::vec3& p1, uint32_t i2,
               const glm::vec3& p2) override {
        for (const auto& [i, p] : {std::pair{i0, p0}, std::pair{i1, p1}, std::pair{i2, p2}})
            EXPECT_EQ(p, glm::vec3(float(i), 2.0f * float(i), -float(i)));
        triangles.push_back({i0, i1, i2});
    }
    std::vector<std::array<uint32_t, 3>> triangles;
};

// Tightly packed, three floats or 12 bytes per vertex, so `positions(3)` makes 36 bytes. The
// values follow the formula that `Recorder` checks.
std::vector<float> positions(int count) {
    std::vector<float> p;
    for (int k = 0; k < count; ++k)
        p.insert(p.end(), {float(k), 2.0f * float(k), -float(k)});
    return p;
}

using Triangles = std::vector<std::array<uint32_t, 3>>;

// Null `indices` means that the vertices are taken in storage order. A stride of 0 means tightly
// packed, as the defaults assume.
Triangles walk(const std::vector<std::byte>& vertices, const std::vector<uint32_t>* indices,
               Topology topology, TarnGpu::Format format = TarnGpu::Format::R32G32B32_SFLOAT,
               uint32_t offset = 0, uint32_t stride = 0) {
    // Kept in a local of the whole function, so that the bytes outlive `traverse` even if the
    // source only refers to them.
    const std::vector<std::byte> indexBytes = indices ? bytesOf(*indices) : std::vector<std::byte>{};
    TriangleSource source{VertexPositions(vertices, format, offset, stride), std::nullopt, topology};
    if (indices)
        source.indices = VertexIndices(indexBytes);
    Recorder recorder;
    recorder.traverse(source);
    return recorder.triangles;
}

struct TopologyCase {
    const char* name;
    Topology topology;
    std::vector<uint32_t> indices;
    // Compared as a whole: the order of the triangles and of the corners within each one matters.
    Triangles expected;
};

class Topologies : public testing::TestWithParam<TopologyCase> {};

} // namespace

TEST_P(Topologies, FormTheListedTriangles) {
    const TopologyCase& c = GetParam();
    // Ten vertices make 9 the last valid index and 10 the first one out of range.
    EXPECT_EQ(walk(bytesOf(positions(10)), &c.indices, c.topology), c.expected);
}

// Incomplete groups at the end are dropped: "List" has eight indices and yields two triangles.
// Strips report each three consecutive indices as they stand, without swapping corners on every
// second triangle. A triangle with a repeated index is skipped, so {0, 1, 1, 2, 3} loses (0, 1, 1)
// and (1, 1, 2) and keeps (1, 2, 3). After a restart a fan takes the next index as its new centre,
// 4 in "FanRestart". With adjacency, six indices make one triangle and its corners are the first,
// third and fifth.
INSTANTIATE_TEST_SUITE_P(
    Cases, Topologies,
    testing::Values(
        TopologyCase{"List", Topology::TriangleList, {0, 1, 2, 3, 4, 5, 6, 7}, {{0, 1, 2}, {3, 4, 5}}},
        TopologyCase{"Strip", Topology::TriangleStrip, {0, 1, 2, 3, 4}, {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}}},
        TopologyCase{"StripRestart", Topology::TriangleStrip, {0, 1, 2, R, 3, 4, 5}, {{0, 1, 2}, {3, 4, 5}}},
        TopologyCase{"StripRepeatedIndex", Topology::TriangleStrip, {0, 1, 1, 2, 3}, {{1, 2, 3}}},
        TopologyCase{"Fan", Topology::TriangleFan, {0, 1, 2, 3}, {{0, 1, 2}, {0, 2, 3}}},
        TopologyCase{"FanRestart",
                     Topology::TriangleFan,
                     {0, 1, 2, 3, R, 4, 5, 6, 7},
                     {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}}},
        TopologyCase{"FanStartingWithRestart", Topology::TriangleFan, {R, 4, 5, 6}, {{4, 5, 6}}},
        TopologyCase{"ListWithAdjacency",
                     TriangleSource::TriangleListWithAdjacency,
                     {0, 9, 1, 9, 2, 9, 3, 9, 4},
                     {{0, 1, 2}}},
        TopologyCase{"LinesHaveNoTriangles", Topology::LineList, {0, 1, 2, 3, 4, 5}, {}},
        // Index data from a file may point anywhere: those triangles are skipped.
        TopologyCase{"IndexBeyondTheVertices",
                     Topology::TriangleList,
                     {0, 1, 2, 3, 4, 10, 5, 6, 7},
                     {{0, 1, 2}, {5, 6, 7}}},
        TopologyCase{"RestartInAList", Topology::TriangleList, {0, 1, R, 3, 4, 5}, {{3, 4, 5}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TriangleVisitor, WithoutIndicesTakesTheVerticesInOrder) {
    // The seventh vertex starts a triangle that is never completed.
    EXPECT_EQ(walk(bytesOf(positions(7)), nullptr, Topology::TriangleList),
              (Triangles{{0, 1, 2}, {3, 4, 5}}));
    EXPECT_EQ(walk(bytesOf(positions(4)), nullptr, Topology::TriangleStrip),
              (Triangles{{0, 1, 2}, {1, 2, 3}}));
}

TEST(TriangleVisitor, ReadsEveryPositionFormatWithStrideAndOffset) {
    // Vertex k at (k, 2k, -k), after 4 bytes of something else, in 20-byte vertices.
    const auto interleaved = [](auto component) {
        using T = decltype(component);
        // Vertex k starts at byte 20k + 4. The widest component takes 12 bytes, so the data ends
        // at byte 16 of each vertex and the rest stays zero. Ignoring the stride or the offset
        // would read other bytes and fail the check in `Recorder`.
        std::vector<std::byte> bytes(3 * 20);
        for (int k = 0; k < 3; ++k) {
            // The values run from -2 to 4, which fits even int8_t. Integer formats give 0 where
            // `Recorder` computes -0.0f for vertex 0, but the two compare equal.
            const T c[3] = {T(k), T(2 * k), T(-k)};
            std::memcpy(bytes.data() + 20 * k + 4, c, sizeof(c));
        }
        return bytes;
    };
    const uint32_t list[] = {0, 1, 2};
    const std::vector<uint32_t> indices(std::begin(list), std::end(list));
    const Triangles one{{0, 1, 2}};
    // The argument of `interleaved` only carries the component type; its value is not used.
    EXPECT_EQ(
        walk(interleaved(int8_t()), &indices, Topology::TriangleList, VertexPositions::R8G8B8_SINT, 4, 20),
        one);
    EXPECT_EQ(walk(interleaved(int16_t()), &indices, Topology::TriangleList, VertexPositions::R16G16B16_SINT,
                   4, 20),
              one);
    EXPECT_EQ(walk(interleaved(int32_t()), &indices, Topology::TriangleList, VertexPositions::R32G32B32_SINT,
                   4, 20),
              one);
    EXPECT_EQ(walk(interleaved(float()), &indices, Topology::TriangleList, VertexPositions::R32G32B32_SFLOAT,
                   4, 20),
              one);
}

TEST(VertexPositions, UnsignedFormatsAreNotNormalised) {
    // Each first value is also too large for the signed type of the same width: 200 would read as
    // -56 in 8 bits. Normalising would give about 0.78 instead.
    const uint8_t bytes8[] = {200, 0, 255};
    const uint16_t bytes16[] = {60000, 1, 2};
    const uint32_t bytes32[] = {4000000000u, 1, 2};
    EXPECT_EQ(VertexPositions(std::as_bytes(std::span(bytes8)), VertexPositions::R8G8B8_UINT, 0, 0)[0],
              glm::vec3(200, 0, 255));
    EXPECT_EQ(VertexPositions(std::as_bytes(std::span(bytes16)), VertexPositions::R16G16B16_UINT, 0, 0)[0],
              glm::vec3(60000, 1, 2));
    EXPECT_EQ(VertexPositions(std::as_bytes(std::span(bytes32)), VertexPositions::R32G32B32_UINT, 0, 0)[0],
              glm::vec3(4e9f, 1, 2));
}

TEST(VertexPositions, NeverReadsPastTheData) {
    const std::vector<std::byte> data = bytesOf(positions(3)); // 36 bytes
    const VertexPositions packed(data, TarnGpu::Format::R32G32B32_SFLOAT, 0, 0);
    // 36 bytes hold exactly three vertices of 12 bytes, so the last one ends right at the end of
    // the data and is still readable.
    EXPECT_EQ(packed.vertexCount(), 3u);
    EXPECT_TRUE(packed[2]);
    EXPECT_FALSE(packed[3]);
    EXPECT_FALSE(packed[0xFFFFFFFFu]);
    // An offset that pushes the last vertex over the end loses it.
    const VertexPositions shifted(data, TarnGpu::Format::R32G32B32_SFLOAT, 4, 12);
    // Vertex k now ends at byte 16 + 12k: vertex 1 at 28, but vertex 2 at 40, beyond the 36 bytes.
    EXPECT_EQ(shifted.vertexCount(), 2u);
    EXPECT_FALSE(shifted[2]);
    // A huge stride or offset cannot wrap around into the data.
    EXPECT_FALSE(VertexPositions(data, TarnGpu::Format::R32G32B32_SFLOAT, 0xFFFFFFFFu, 0)[0]);
    // Vertex 1 would end at 0xFFFFFFFF + 12, which wraps to 11 in 32-bit arithmetic and would then
    // seem to lie within the 36 bytes.
    EXPECT_FALSE(VertexPositions(data, TarnGpu::Format::R32G32B32_SFLOAT, 0, 0xFFFFFFFFu)[1]);
    EXPECT_EQ(VertexPositions(data, TarnGpu::Format::R32G32B32_SFLOAT, 0xFFFFFFFFu, 0).vertexCount(), 0u);
    // A format that holds no three-component position reads nothing.
    EXPECT_FALSE(VertexPositions(data, TarnGpu::Format::R32G32_SFLOAT, 0, 0)[0]);
    // Traversal treats unreadable vertices like indices out of range and skips their triangles.
    EXPECT_TRUE(walk(data, nullptr, Topology::TriangleList, TarnGpu::Format::R32G32_SFLOAT).empty());
}

TEST(VertexIndices, IgnoreATrailingPartialIndex) {
    const std::vector<std::byte> bytes(9);
    // Indices are four bytes wide, so nine bytes hold two and one byte is left over.
    EXPECT_EQ(VertexIndices(bytes).size(), 2u);
}

TEST(CachedTriangleVisitor, AddsTheReversedTriangleUnlessOneSided) {
    const glm::vec3 a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
    CachedTriangleVisitor oneSided(true);
    oneSided.visit(0, a, 1, b, 2, c);
    ASSERT_EQ(oneSided.triangles.size(), 1u);

    CachedTriangleVisitor twoSided(false);
    twoSided.visit(0, a, 1, b, 2, c);
    ASSERT_EQ(twoSided.triangles.size(), 2u);
    // Indices and positions have to be reversed together, or a cached corner would carry another
    // vertex's index.
    EXPECT_THAT(twoSided.triangles[1].indices, ElementsAre(2, 1, 0));
    EXPECT_THAT(twoSided.triangles[1].positions, ElementsAre(c, b, a));
}

TEST(IntersectTriangleVisitor, CullsTheClockwiseSideOnlyWhenOneSided) {
    // Counter-clockwise seen from +z; the ray comes from -z.
    const glm::vec3 a{0, 0, 0}, b{4, 0, 0}, c{0, 4, 0};
    // Runs from z = -2 to z = 2 and crosses the triangle's plane at (1, 1, 0), 2 of its 4 units
    // along, hence the distance 0.5 below.
    const Ray fromBelow{{1, 1, -2}, {0, 0, 1}, 4};

    IntersectTriangleVisitor culling(fromBelow, true);
    culling.visit(0, a, 1, b, 2, c);
    EXPECT_TRUE(culling.hits.empty());

    IntersectTriangleVisitor bothSides(fromBelow, false);
    bothSides.visit(0, a, 1, b, 2, c);
    ASSERT_EQ(bothSides.hits.size(), 1u);
    EXPECT_EQ(bothSides.hits[0].triangle, 1u); // the reversed copy, tested second
    EXPECT_FLOAT_EQ(bothSides.hits[0].distance, 0.5f);
    EXPECT_EQ(bothSides.hits[0].localPoint, glm::vec3(1, 1, 0));
}

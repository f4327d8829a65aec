// Vertex and index data as a model file may bring them, walked as triangles
// with every topology and position format, then cast at: the walk must never
// read outside the data, and the triangle hierarchy must answer exactly what
// the linear scan answers.
//
// Input: one byte each for the format, the topology and whether the mesh is
// indexed, a byte for the offset and one for the stride, two bytes for where
// the vertex data ends and the index data begins, then the data itself. The
// ray runs through the middle of the triangles' bounds.

#include "Aurel/spatial/picking/cached_triangle_visitor.h"
#include "Aurel/spatial/local_bounding_sphere.h"
#include "Aurel/spatial/picking/triangle_bvh.h"
#include "Aurel/spatial/picking/triangle_ray_hits.h"
#include "Aurel/spatial/picking/triangle_visitor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <vector>

namespace {

constexpr uint32_t kFormats[] = {27, 28, 88, 89, 104, 105, 106, 103};
constexpr uint32_t kTopologies[] = {3, 4, 5, 8, 1};

bool sameHits(const std::vector<Aurel::TriangleRayHit>& a, const std::vector<Aurel::TriangleRayHit>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].triangle != b[i].triangle ||
            std::memcmp(&a[i].distance, &b[i].distance, sizeof(float)) != 0 ||
            std::memcmp(&a[i].localPoint, &b[i].localPoint, sizeof(glm::vec3)) != 0)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7)
        return 0;
    const auto format = TarnGpu::Format(kFormats[data[0] % std::size(kFormats)]);
    const auto topology = TarnGpu::PrimitiveTopology(kTopologies[data[1] % std::size(kTopologies)]);
    const bool indexed = data[2] & 1;
    const uint32_t offset = data[3];
    const uint32_t stride = data[4];
    const size_t split = std::min<size_t>(size - 7, size_t(data[5]) | size_t(data[6]) << 8);
    // Copies of exactly the right size, so that the sanitizer sees any read past them.
    const std::vector<std::byte> vertices(reinterpret_cast<const std::byte*>(data + 7),
                                          reinterpret_cast<const std::byte*>(data + 7 + split));
    const std::vector<std::byte> indices(reinterpret_cast<const std::byte*>(data + 7 + split),
                                         reinterpret_cast<const std::byte*>(data + size));

    Aurel::TriangleSource source{Aurel::VertexPositions(vertices, format, offset, stride), std::nullopt,
                                 topology};
    if (indexed)
        source.indices = Aurel::VertexIndices(indices);
    Aurel::CachedTriangleVisitor visitor(data[2] & 2);
    visitor.traverse(source);

    const Aurel::VertexRange range{0, uint32_t(size), int32_t(data[3]) - 128};
    (void)Aurel::localBoundingSphere(source.positions, source.indices, {&range, 1});

    if (visitor.triangles.empty())
        return 0;
    glm::vec3 lo(0.0f), hi(0.0f);
    for (const Aurel::CachedTriangle& triangle : visitor.triangles)
        for (const glm::vec3& p : triangle.positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    const glm::vec3 from = hi + (hi - lo) * 0.25f + glm::vec3(1.0f, 0.5f, 0.25f);
    const glm::vec3 to = (lo + hi) * 0.5f;
    const float length = glm::distance(from, to) * 2.0f;
    const Aurel::Ray ray{from, glm::normalize(to - from), length};

    std::vector<Aurel::TriangleRayHit> scanned, found;
    Aurel::scanTriangleRayHits(ray, visitor.triangles, scanned);
    Aurel::TriangleBvh(visitor.triangles).rayHits(ray, found);
    if (!sameHits(scanned, found))
        std::abort();
    return 0;
}

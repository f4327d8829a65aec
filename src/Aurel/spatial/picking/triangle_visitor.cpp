/*
 * Breaks vertex or index data into triangles and passes each one to a virtual callback. traverse
 * picks where the vertex numbers come from, stored indices or plain counting, and walkTriangles
 * groups them by topology and looks up the positions before it calls visit. A triangle with an
 * unreadable position is dropped there and the walk goes on.
 */
#include "Aurel/spatial/picking/triangle_visitor.h"

namespace Aurel {

namespace {

constexpr uint32_t kPrimitiveRestart = 0xFFFFFFFF;

template <typename IndexAt>
void walkTriangles(const TriangleSource& source, uint64_t count, IndexAt indexAt, TriangleVisitor& visitor) {
    const auto emit = [&](uint32_t i0, uint32_t i1, uint32_t i2) {
        const std::optional<glm::vec3> p0 = source.positions[i0];
        const std::optional<glm::vec3> p1 = source.positions[i1];
        const std::optional<glm::vec3> p2 = source.positions[i2];
        if (p0 && p1 && p2)
            visitor.visit(i0, *p0, i1, *p1, i2, *p2);
    };

    // Switched on the number: topologies beyond the GPU layer's named ones arrive cast in.
    switch (uint32_t(source.topology)) {
    case uint32_t(TarnGpu::PrimitiveTopology::TriangleList):
        // One or two left-over indices make no triangle: a count of 7 gives two.
        for (uint64_t k = 0; k + 3 <= count; k += 3)
            emit(indexAt(k), indexAt(k + 1), indexAt(k + 2));
        break;
    case uint32_t(TarnGpu::PrimitiveTopology::TriangleStrip):
        for (uint64_t k = 0; k + 3 <= count;) {
            const uint32_t i0 = indexAt(k);
            const uint32_t i1 = indexAt(k + 1);
            const uint32_t i2 = indexAt(k + 2);
            // No triangle may span a restart R, so k jumps to the index behind it: in 0 1 2 R 3 4
            // 5 the window at k = 1 moves k to 4, which gives 0 1 2 and 3 4 5.
            if (i2 == kPrimitiveRestart) {
                k += 3;
                continue;
            }
            if (i0 != i1 && i1 != i2 && i0 != i2)
                emit(i0, i1, i2);
            ++k;
        }
        break;
    case uint32_t(TarnGpu::PrimitiveTopology::TriangleFan):
        // Each run between restart indices is one fan around its first index.
        for (uint64_t first = 0; first < count;) {
            uint64_t end = first;
            while (end < count && indexAt(end) != kPrimitiveRestart)
                ++end;
            for (uint64_t k = first + 1; k + 1 < end; ++k)
                emit(indexAt(first), indexAt(k), indexAt(k + 1));
            // Steps over the restart index, so even an empty run moves the loop on.
            first = end + 1;
        }
        break;
    case uint32_t(TriangleSource::TriangleListWithAdjacency):
        for (uint64_t k = 0; k + 6 <= count; k += 6)
            emit(indexAt(k), indexAt(k + 2), indexAt(k + 4));
        break;
    default:
        break;
    }
}

} // namespace

void TriangleVisitor::traverse(const TriangleSource& source) {
    if (source.indices) {
        const VertexIndices& indices = *source.indices;
        walkTriangles(
            source, indices.size(), [&](uint64_t k) { return indices[k]; }, *this);
    } else {
        // vertexCount() is at most 2^32, so the cast loses nothing.
        walkTriangles(
            source, source.positions.vertexCount(), [](uint64_t k) { return uint32_t(k); }, *this);
    }
}

} // namespace Aurel

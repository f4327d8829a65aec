/*
 * Grows a box over the vertices that the draws read, directly or through indices, and returns the
 * sphere around it.
 */
#include "Aurel/spatial/local_bounding_sphere.h"

#include <algorithm>
#include <glm/common.hpp>

namespace Aurel {

BoundingSphere localBoundingSphere(const VertexPositions& positions,
                                   const std::optional<VertexIndices>& indices,
                                   std::span<const VertexRange> ranges) {
    constexpr float kLargest = 3.4028235e38f;
    // Starts inverted, so the first readable vertex sets both corners.
    BoundingBox box{glm::vec3(kLargest), glm::vec3(-kLargest)};
    const auto widen = [&](int64_t vertex) {
        // Index 1 with offset -3 gives -2, which must not reach the unsigned cast below.
        if (vertex < 0)
            return;
        if (const std::optional<glm::vec3> p = positions[uint64_t(vertex)]) {
            box.min = glm::min(box.min, *p);
            box.max = glm::max(box.max, *p);
        }
    };
    // Ranges come from the scene and may overshoot the data; only what exists is walked.
    const uint64_t available = indices ? indices->size() : positions.vertexCount();
    for (const VertexRange& range : ranges) {
        // Added in 64 bits, since a first of 4294967295 plus a count of 2 would wrap to 1 in 32.
        const uint64_t end = std::min(uint64_t(range.first) + range.count, available);
        for (uint64_t k = range.first; k < end; ++k) {
            if (!indices)
                widen(int64_t(k));
            else
                widen(int64_t((*indices)[k]) + range.vertexOffset);
        }
    }
    return sphereAroundBox(box);
}

} // namespace Aurel

#pragma once

#include "Aurel/spatial/bounding_sphere.h"
#include "Aurel/spatial/picking/vertex_positions.h"

#include <cstdint>
#include <optional>
#include <span>

namespace Aurel {

// The vertices one draw reads: `count` indices (or vertices) from `first`; an
// indexed draw adds `vertexOffset` to each index it reads.
struct VertexRange {
    uint32_t first = 0;
    uint32_t count = 0;
    int32_t vertexOffset = 0;
};

// The sphere around the box of every vertex the draws read. Vertices that
// cannot be read (beyond the data, an index past the index data, a negative
// offset index, an unsupported format) are left out. Without any readable
// vertex the box stays inverted: the sphere then has center 0 and an infinite
// radius, so nothing is ever culled or missed because of it.
BoundingSphere localBoundingSphere(const VertexPositions& positions,
                                   const std::optional<VertexIndices>& indices,
                                   std::span<const VertexRange> ranges);

} // namespace Aurel

#pragma once

#include "Aurel/spatial/picking/vertex_positions.h"
#include "TarnGpu/gpu_core.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>

namespace Aurel {

// The triangles of a mesh as raw data: where the positions are, the indices if
// the mesh has them, and how the vertices form triangles.
struct TriangleSource {
    // Triangle list whose groups of six carry adjacency; only the 1st, 3rd and
    // 5th index of each group make the triangle.
    static constexpr TarnGpu::PrimitiveTopology TriangleListWithAdjacency = TarnGpu::PrimitiveTopology(8);

    VertexPositions positions;
    std::optional<VertexIndices> indices; // none: vertices are taken in order
    TarnGpu::PrimitiveTopology topology = TarnGpu::PrimitiveTopology::TriangleList;
};

// Walks the triangles of a mesh and hands each one to `visit`, as three
// (vertex index, position) pairs. Triangle lists, strips (the restart index
// 0xFFFFFFFF ends a strip; windows with a repeated index are skipped; the
// winding is not alternated), fans (the restart index starts a new fan at the
// next index) and triangle lists with adjacency are walked; other topologies
// have no triangles. A triangle with a vertex beyond the vertex data is
// skipped, so broken index data never reads outside the buffers.
class TriangleVisitor {
public:
    virtual ~TriangleVisitor() = default;

    void traverse(const TriangleSource& source);

    virtual void visit(uint32_t i0, const glm::vec3& p0, uint32_t i1, const glm::vec3& p1, uint32_t i2,
                       const glm::vec3& p2) = 0;
};

} // namespace Aurel

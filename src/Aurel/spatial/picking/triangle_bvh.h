#pragma once

#include "Aurel/spatial/picking/cached_triangle.h"
#include "Aurel/spatial/ray.h"
#include "Aurel/spatial/picking/triangle_ray_hits.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <span>
#include <vector>

namespace Aurel {

// A bounding-volume hierarchy over a triangle volume's cached triangles, so
// that a ray tests only the triangles whose boxes it crosses.
//
// Construction is binned SAH (surface area heuristic evaluated at the borders
// of 16 equal bins of the triangle centroids per axis, as in Wald's "On fast
// construction of SAH-based bounding volume hierarchies") into a binary tree,
// which is then collapsed into a four-wide tree (each node takes the
// grandchildren of its largest children until it has four, as Embree's BVH4
// does) stored as one flattened node array, root first. A node holds the
// boxes of its four children side by side, so that one step down tests all
// four at once with SIMD instructions; leaves are runs of one triangle array.
//
// rayHits() answers exactly what scanTriangleRayHits() answers for the same
// triangles: the leaves run the same segment test on the same values, and the
// hits are sorted by triangle index. The boxes are therefore tested with a
// margin that outgrows the rounding error of that segment test, so that no
// triangle the test could accept is ever culled. Triangles for which that
// error has no useful bound (near-zero area, non-finite coordinates) are kept
// outside the tree and tested by every ray; triangles whose normal is exactly
// zero can never be hit and are left out.
class TriangleBvh {
public:
    TriangleBvh() = default;
    explicit TriangleBvh(std::span<const CachedTriangle> triangles);

    // The hits of the segment `localRay` on the triangles the hierarchy was
    // built from, sorted by triangle index, appended to `hits`.
    void rayHits(const Ray& localRay, std::vector<TriangleRayHit>& hits) const;

    size_t nodeCount() const { return m_nodes.size(); }
    size_t triangleCount() const { return m_sourceCount; }
    // Triangles tested by every ray because their test is too ill-conditioned to cull.
    size_t unboxedTriangleCount() const { return m_unboxed.size(); }

private:
    static constexpr int kWidth = 4;
    // Four children's boxes as rows of one coordinate each (min x, min y,
    // min z, max x, max y, max z), in two cache lines with the children
    // themselves. An unused slot has an empty box at infinity that no ray
    // crosses.
    struct alignas(64) Node {
        float bounds[6][kWidth];
        uint32_t index[kWidth]; // inner: the node; leaf: the first triangle
        uint32_t count[kWidth]; // leaf: how many triangles; 0 for an inner node
    };
    // Corners only: precomputing the test's edges and normal makes a leaf
    // larger, and the traversal is bound by memory, not by arithmetic.
    struct Triangle {
        glm::vec3 p0, p1, p2;
        uint32_t index; // in the cache
    };

    struct BinaryChild;
    struct BinaryNode;
    void collapse(const BinaryChild& root, const std::vector<BinaryNode>& binary);

    static void testTriangles(std::span<const Triangle> triangles, const glm::vec3& p, const glm::vec3& q,
                              std::vector<TriangleRayHit>& hits);

    std::vector<Node> m_nodes;         // the root first, when there are boxed triangles
    std::vector<Triangle> m_triangles; // boxed triangles, in leaf order
    std::vector<Triangle> m_unboxed;
    float m_magnitude = 0.0f; // largest absolute coordinate of the boxed triangles
    size_t m_sourceCount = 0;
};

} // namespace Aurel

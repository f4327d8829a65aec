#pragma once

#include "Aurel/cached_triangle.h"
#include "Aurel/ray.h"
#include "Aurel/triangle_ray_hits.h"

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
// construction of SAH-based bounding volume hierarchies"), stored as one
// flattened node array in depth-first order: each node holds the boxes of its
// two children, a left inner child follows its parent, and leaves are runs of
// one triangle array.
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
    // A subtree as its parent sees it: its box, and either the node that
    // splits it further or the run of triangles it holds.
    struct Child {
        glm::vec3 min;
        uint32_t index; // inner: the node; leaf: the first triangle
        glm::vec3 max;
        uint32_t count; // leaf: how many triangles; 0 for an inner node
    };
    // Both children's boxes in one cache line: a step down the tree tests
    // both without touching the children themselves.
    struct alignas(64) Node {
        Child children[2];
    };
    // Corners only: precomputing the test's edges and normal makes a leaf
    // larger, and the traversal is bound by memory, not by arithmetic.
    struct Triangle {
        glm::vec3 p0, p1, p2;
        uint32_t index; // in the cache
    };

    static void testTriangles(std::span<const Triangle> triangles, const glm::vec3& p, const glm::vec3& q,
                              std::vector<TriangleRayHit>& hits);

    Child m_root{};
    std::vector<Node> m_nodes;
    std::vector<Triangle> m_triangles; // boxed triangles, in leaf order
    std::vector<Triangle> m_unboxed;
    float m_magnitude = 0.0f; // largest absolute coordinate of the boxed triangles
    size_t m_sourceCount = 0;
};

} // namespace Aurel

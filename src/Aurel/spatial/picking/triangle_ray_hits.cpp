/*
 * Runs one linear pass that hands each triangle's corners to the segment test and appends a record
 * for each hit, keeping no state between calls.
 */
#include "Aurel/spatial/picking/triangle_ray_hits.h"

#include "Aurel/spatial/picking/segment_triangle_intersection.h"

namespace Aurel {

void scanTriangleRayHits(const Ray& localRay, std::span<const CachedTriangle> triangles,
                         std::vector<TriangleRayHit>& hits) {
    const glm::vec3 p = localRay.origin;
    const glm::vec3 q = localRay.end();
    for (size_t i = 0; i < triangles.size(); ++i) {
        const auto& [p0, p1, p2] = triangles[i].positions;
        if (const auto hit = intersectSegmentTriangle(p, q, p0, p1, p2)) {
            // Since i only rises, new hits are already ordered by triangle index; rayHits() must
            // sort to get this order.
            hits.push_back({uint32_t(i), hit->t, hit->pointOn(p0, p1, p2)});
        }
    }
}

} // namespace Aurel

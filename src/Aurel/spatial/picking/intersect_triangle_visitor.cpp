/*
 * Turns the ray into a segment once, then tests each visited triangle against it and collects the
 * hits in visiting order.
 */
#include "Aurel/spatial/picking/intersect_triangle_visitor.h"

#include "Aurel/spatial/picking/segment_triangle_intersection.h"

namespace Aurel {

IntersectTriangleVisitor::IntersectTriangleVisitor(const Ray& localRay, bool oneSided)
    : m_start(localRay.origin)
    , m_end(localRay.end())
    , m_oneSided(oneSided) {}

void IntersectTriangleVisitor::visit(uint32_t, const glm::vec3& p0, uint32_t, const glm::vec3& p1, uint32_t,
                                     const glm::vec3& p2) {
    test(p0, p1, p2);
    if (!m_oneSided)
        test(p2, p1, p0);
}

void IntersectTriangleVisitor::test(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2) {
    if (const auto hit = intersectSegmentTriangle(m_start, m_end, p0, p1, p2)) {
        hits.push_back({m_tested, hit->t, hit->pointOn(p0, p1, p2)});
    }
    // Misses count too: when both sides are tested, the mesh's triangle k takes numbers 2k and,
    // reversed, 2k + 1.
    ++m_tested;
}

} // namespace Aurel

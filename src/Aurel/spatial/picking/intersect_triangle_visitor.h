#pragma once

#include "Aurel/spatial/ray.h"
#include "Aurel/spatial/picking/triangle_ray_hits.h"
#include "Aurel/spatial/picking/triangle_visitor.h"

#include <vector>

namespace Aurel {

// Tests a ray, in the mesh's local space, against the triangles of a mesh as
// they are walked, without caching them. Unless one-sided, each triangle's
// reversed copy is tested right after it. A hit's `triangle` counts the tests
// made so far, as if the triangles had been cached.
class IntersectTriangleVisitor : public TriangleVisitor {
public:
    IntersectTriangleVisitor(const Ray& localRay, bool oneSided);

    void visit(uint32_t i0, const glm::vec3& p0, uint32_t i1, const glm::vec3& p1, uint32_t i2,
               const glm::vec3& p2) override;

    std::vector<TriangleRayHit> hits;

private:
    void test(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2);

    glm::vec3 m_start;
    glm::vec3 m_end;
    bool m_oneSided;
    uint32_t m_tested = 0;
};

} // namespace Aurel

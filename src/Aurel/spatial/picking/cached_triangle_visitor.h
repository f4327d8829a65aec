#pragma once

#include "Aurel/spatial/picking/cached_triangle.h"
#include "Aurel/spatial/picking/triangle_visitor.h"

#include <vector>

namespace Aurel {

// Collects the triangles of a mesh. Unless one-sided, every triangle is
// followed by its reversed copy, so a one-sided test of the list sees both faces.
class CachedTriangleVisitor : public TriangleVisitor {
public:
    explicit CachedTriangleVisitor(bool oneSided)
        : m_oneSided(oneSided) {}

    void visit(uint32_t i0, const glm::vec3& p0, uint32_t i1, const glm::vec3& p1, uint32_t i2,
               const glm::vec3& p2) override {
        triangles.push_back({{i0, i1, i2}, {p0, p1, p2}});
        if (!m_oneSided)
            triangles.push_back({{i2, i1, i0}, {p2, p1, p0}});
    }

    std::vector<CachedTriangle> triangles;

private:
    bool m_oneSided;
};

} // namespace Aurel

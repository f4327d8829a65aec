#pragma once

#include "Aurel/spatial/picking/cached_triangle.h"
#include "Aurel/spatial/ray.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <span>
#include <vector>

namespace Aurel {

// A ray hit on one triangle of a mesh, in the mesh's local space.
struct TriangleRayHit {
    uint32_t triangle = 0;      // position of the triangle in the order tested
    float distance = 0.0f;      // fraction of the ray's length
    glm::vec3 localPoint{0.0f}; // u * p0 + v * p1 + w * p2
};

// Tests the ray (as a segment) against every triangle in order, one winding
// each, and appends the hits to `hits` in that order. This is the reference
// the triangle hierarchy must reproduce exactly.
void scanTriangleRayHits(const Ray& localRay, std::span<const CachedTriangle> triangles,
                         std::vector<TriangleRayHit>& hits);

} // namespace Aurel

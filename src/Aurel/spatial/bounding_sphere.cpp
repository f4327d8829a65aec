/*
 * Derives bounding spheres, either by mapping an existing one through a matrix or by enclosing a
 * box.
 */
#include "Aurel/spatial/bounding_sphere.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

namespace Aurel {

BoundingSphere transformedSphere(const glm::mat4& matrix, const BoundingSphere& sphere) {
    const glm::vec3 center = glm::vec3(matrix * glm::vec4(sphere.center, 1.0f));
    float radius = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        glm::vec3 onSurface = sphere.center;
        onSurface[axis] += sphere.radius;
        const glm::vec3 mapped = glm::vec3(matrix * glm::vec4(onSurface, 1.0f));
        // With radius 2 and a scale of (1, 2, 3), the mapped distances are 2, 4 and 6, so the
        // radius becomes 6.
        radius = std::max(radius, glm::distance(center, mapped));
    }
    return {center, radius};
}

BoundingSphere sphereAroundBox(const BoundingBox& box) {
    return {(box.min + box.max) * 0.5f, glm::length(box.max - box.min) * 0.5f};
}

} // namespace Aurel

#pragma once

#include "Aurel/spatial/bounding_box.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace Aurel {

struct BoundingSphere {
    glm::vec3 center{0.0f};
    float radius = 0.0f;

    friend bool operator==(const BoundingSphere&, const BoundingSphere&) = default;
};

// The sphere that a volume with local sphere `sphere` occupies under `matrix`:
// the center is mapped, and the radius is the longest of the three mapped
// axis radii, so a non-uniform scale keeps the sphere around the whole shape.
BoundingSphere transformedSphere(const glm::mat4& matrix, const BoundingSphere& sphere);

// The sphere through the corners of a box: center halfway, radius half the diagonal.
BoundingSphere sphereAroundBox(const BoundingBox& box);

} // namespace Aurel

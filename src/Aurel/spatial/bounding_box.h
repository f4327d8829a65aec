#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace Aurel {

// An axis-aligned box given by its two corners.
struct BoundingBox {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};

    friend bool operator==(const BoundingBox&, const BoundingBox&) = default;
};

// The box a volume reports in world space: only the min and max corners are
// mapped, and the result spans those two points. Under a rotation this can be
// smaller than the rotated box; the volumes rely on the sphere, not the box,
// for their ray tests.
BoundingBox transformedBox(const glm::mat4& matrix, const BoundingBox& box);

} // namespace Aurel

/*
 * Builds a world box from two mapped corners, sorted again per axis because a mirroring matrix
 * swaps them.
 */
#include "Aurel/spatial/bounding_box.h"

#include <glm/common.hpp>
#include <glm/vec4.hpp>

namespace Aurel {

BoundingBox transformedBox(const glm::mat4& matrix, const BoundingBox& box) {
    const glm::vec3 a = glm::vec3(matrix * glm::vec4(box.min, 1.0f));
    const glm::vec3 b = glm::vec3(matrix * glm::vec4(box.max, 1.0f));
    return {glm::min(a, b), glm::max(a, b)};
}

} // namespace Aurel

/*
 * Carries a ray into local space through the inverse world matrix, measuring its length anew:
 * under a uniform scale of 2, length 10 becomes 5.
 */
#include "Aurel/spatial/ray.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

namespace Aurel {

Ray localRay(const Ray& worldRay, const glm::mat4& worldMatrix) {
    const glm::mat4 toLocal = glm::inverse(worldMatrix);
    const glm::vec3 origin = glm::vec3(toLocal * glm::vec4(worldRay.origin, 1.0f));
    const glm::vec3 end = glm::vec3(toLocal * glm::vec4(worldRay.end(), 1.0f));
    const float length = glm::distance(origin, end);
    // A zero length would divide by zero.
    const glm::vec3 direction = length > 0.0f ? (end - origin) / length : glm::vec3(0.0f);
    return {origin, direction, length};
}

} // namespace Aurel

#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace Aurel {

// A segment cast into the scene: from `origin` along the unit `direction` for
// `length` units. Hit distances of triangle volumes are fractions of `length`.
struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f};
    float length = 0.0f;

    glm::vec3 end() const { return origin + length * direction; }

    friend bool operator==(const Ray&, const Ray&) = default;
};

// The same segment expressed in the space that `matrix` maps into world space
// (a mesh's local space, given its world matrix). Both end points are mapped,
// so a fraction of the local ray is the same fraction of the world ray, also
// under scale.
Ray localRay(const Ray& worldRay, const glm::mat4& worldMatrix);

} // namespace Aurel

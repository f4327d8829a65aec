#pragma once

#include <glm/vec3.hpp>

namespace Aurel {

class Entity;
class BoundingVolume;

// One place where a ray met a bounding volume. `distance` is a world distance
// for sphere volumes and a fraction of the ray's length for triangle volumes.
struct RayHit {
    Entity* entity = nullptr;         // the volume's entity, not owned
    BoundingVolume* volume = nullptr; // not owned
    float distance = 0.0f;
    glm::vec3 worldIntersection{0.0f};
};

} // namespace Aurel

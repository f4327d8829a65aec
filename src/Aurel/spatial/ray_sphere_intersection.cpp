#include "Aurel/spatial/ray_sphere_intersection.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace Aurel {

std::optional<RayHit> intersectRaySphere(const Ray& ray, const BoundingSphere& sphere) {
    const glm::vec3 m = ray.origin - sphere.center;
    const float b = glm::dot(m, ray.direction);
    const float c = glm::dot(m, m) - sphere.radius * sphere.radius;
    // Outside and pointing away.
    if (c > 0.0f && b > 0.0f)
        return std::nullopt;
    const float disc = b * b - c;
    // Written as "not >=" so that a NaN from a broken ray or sphere misses
    // instead of slipping through every test as a hit at distance 0.
    if (!(disc >= 0.0f))
        return std::nullopt;
    const float t = std::max(0.0f, -b - std::sqrt(disc));
    if (!(t <= ray.length))
        return std::nullopt;
    return RayHit{.distance = t, .worldIntersection = ray.origin + t * ray.direction};
}

} // namespace Aurel

#pragma once

#include "Aurel/spatial/bounding_sphere.h"
#include "Aurel/spatial/ray.h"
#include "Aurel/spatial/ray_hit.h"

#include <optional>

namespace Aurel {

// Where the ray first meets the sphere: the distance along the ray and the
// world point, or nothing. A ray that starts inside hits at distance 0, at its
// own origin. The hit's entity and volume are left for the caller to fill in.
std::optional<RayHit> intersectRaySphere(const Ray& ray, const BoundingSphere& sphere);

} // namespace Aurel

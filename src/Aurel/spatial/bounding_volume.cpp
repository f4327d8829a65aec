/*
 * Keeps a volume's world sphere and box bound to its matrix and local shapes, and tests rays
 * against the sphere.
 */
#include "Aurel/spatial/bounding_volume.h"

#include "Aurel/spatial/ray_sphere_intersection.h"
#include "TarnBindings/expression.h"

namespace Aurel {

BoundingVolume::BoundingVolume()
    : worldBoundingSphere(
          TarnBindings::makeBoundProperty(transformedSphere, worldMatrix, localBoundingSphere))
    , worldBoundingBox(TarnBindings::makeBoundProperty(transformedBox, worldMatrix, localBoundingBox)) {}

BoundingVolume::~BoundingVolume() = default;

void BoundingVolume::appendRayHits(const Ray& ray, std::vector<RayHit>& hits) {
    if (auto hit = intersectRaySphere(ray, worldBoundingSphere.get())) {
        // The intersection sees only the ray and the sphere, so the hit's owner is filled in here.
        hit->entity = entity.get();
        hit->volume = this;
        hits.push_back(*hit);
    }
}

std::vector<RayHit> BoundingVolume::rayHits(const Ray& ray) {
    std::vector<RayHit> hits;
    // Goes through the virtual call, so an override serves both functions.
    appendRayHits(ray, hits);
    return hits;
}

} // namespace Aurel

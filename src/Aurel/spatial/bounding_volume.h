#pragma once

#include "Aurel/spatial/bounding_box.h"
#include "Aurel/spatial/bounding_sphere.h"
#include "Aurel/core/component.h"
#include "Aurel/spatial/ray.h"
#include "Aurel/spatial/ray_hit.h"
#include "TarnBindings/property.h"

#include <glm/mat4x4.hpp>
#include <vector>

namespace Aurel {

// The space an entity occupies, for ray casts. The spatial aspect writes the
// entity's world matrix into `worldMatrix`; the world sphere and box follow
// it through bindings and are read-only. This volume is tested as its world
// sphere.
class BoundingVolume : public Component {
public:
    BoundingVolume();
    ~BoundingVolume() override;

    // Declared ahead of the bound properties below, which read it from their
    // construction on.
    TarnBindings::Property<glm::mat4> worldMatrix{glm::mat4(1.0f)};

    TarnBindings::Property<BoundingSphere> localBoundingSphere;
    TarnBindings::Property<BoundingBox> localBoundingBox;
    TarnBindings::Property<BoundingSphere> worldBoundingSphere;
    TarnBindings::Property<BoundingBox> worldBoundingBox;

    // Appends the places where `ray` meets this volume to `hits`, so that a
    // cast over many volumes fills one list whose storage the caller keeps.
    // The sphere test gives at most one hit, at its world distance along the
    // ray.
    virtual void appendRayHits(const Ray& ray, std::vector<RayHit>& hits);

    // The hits of `ray` on this volume, as a new list.
    std::vector<RayHit> rayHits(const Ray& ray);
};

} // namespace Aurel

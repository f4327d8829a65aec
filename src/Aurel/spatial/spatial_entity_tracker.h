#pragma once

#include "Aurel/spatial/bounding_volume.h"
#include "Aurel/core/entity_tracker_base.h"
#include "Aurel/core/scene_graph_tracker.h"
#include "Aurel/spatial/spatial_transform_tracker.h"

#include <cstdint>

namespace Aurel {

class SpatialAspect;

namespace Spatial {

// Follows the scene for the spatial aspect. For every tracked entity it
// hands its first transform, the nearest transform above it (whose world
// matrix is where an update of the entity starts) and all its bounding
// volumes to the component trackers, also when components are added later.
// When an entity leaves the tree, the components of its whole subtree are
// dropped with it: a volume that is no longer in the scene must not be hit by
// a cast, and one that comes back is tracked afresh.
class EntityTracker : public EntityTrackerBase<SpatialAspect> {
public:
    static constexpr std::uint32_t kBit = 1;

    EntityTracker(SpatialAspect* aspect, TransformTracker& transforms,
                  SceneGraphTracker<SpatialAspect, BoundingVolume>& volumes);

protected:
    void registerComponents(Entity* entity) override;

private:
    void scan(Entity* entity);
    void unregisterComponents(Entity* entity) override;

    TransformTracker& m_transforms;
    SceneGraphTracker<SpatialAspect, BoundingVolume>& m_volumes;
};

} // namespace Spatial
} // namespace Aurel

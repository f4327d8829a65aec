#pragma once

#include "Aurel/spatial/bounding_volume.h"
#include "Aurel/core/scene_graph_tracker.h"
#include "Aurel/spatial/spatial_entity_tracker.h"
#include "Aurel/spatial/spatial_transform_tracker.h"

#include <cstdint>

namespace Aurel {

class SpatialAspect;

namespace Spatial {

// The bounding volumes of the scene, in tracking order (the order in which a
// screen cast visits them), together with the trackers of the transforms and
// entities that feed them.
class BoundingVolumeTracker : public SceneGraphTracker<SpatialAspect, BoundingVolume> {
public:
    static constexpr std::uint32_t kBit = 4;
    static constexpr std::uint32_t kTransformBit = 2;

    explicit BoundingVolumeTracker(SpatialAspect* aspect);

    TransformTracker& transformTracker() noexcept { return m_transformTracker; }
    EntityTracker& entityTracker() noexcept { return m_entityTracker; }

    // Forgets every tracked entity, transform and volume.
    void clearAll();

private:
    TransformTracker m_transformTracker;
    // Declared last so that it goes first: it hands components to the others.
    EntityTracker m_entityTracker;
};

} // namespace Spatial
} // namespace Aurel

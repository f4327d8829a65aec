#include "Aurel/spatial/spatial_entity_tracker.h"

#include "Aurel/spatial/spatial_aspect.h"

namespace Aurel::Spatial {

EntityTracker::EntityTracker(SpatialAspect* aspect, TransformTracker& transforms,
                             SceneGraphTracker<SpatialAspect, BoundingVolume>& volumes)
    : EntityTrackerBase<SpatialAspect>(aspect, kBit)
    , m_transforms(transforms)
    , m_volumes(volumes) {}

void EntityTracker::registerComponents(Entity* entity) {
    // An entity reports a change when a component is added; scanning again
    // picks up new transforms and volumes, and the trackers ignore the ones
    // they already have.
    recordConnection(entity, entity->entityChanged.connect([this](Entity* changed) { scan(changed); }));
    scan(entity);
}

void EntityTracker::scan(Entity* entity) {
    registerComponentToTrack<Transform>(entity, m_transforms);
    for (Entity* above = entity->parentEntity(); above; above = above->parentEntity()) {
        if (auto* transform = above->component<Transform>()) {
            m_transforms.track(transform);
            break;
        }
    }
    registerComponentsToTrack<BoundingVolume>(entity, m_volumes);
}

void EntityTracker::unregisterComponents(Entity* entity) {
    unregisterComponentsFromTracking<Transform>(entity, m_transforms);
    unregisterComponentsFromTracking<BoundingVolume>(entity, m_volumes);
}

} // namespace Aurel::Spatial

#include "Aurel/spatial_entity_tracker.h"

#include "Aurel/spatial_aspect.h"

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
    // The child is still whole when its parent announces the removal.
    recordConnection(entity,
                     entity->childEntityRemoved.connect([this](Entity* child) { untrackComponents(child); }));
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

void EntityTracker::untrackComponents(Entity* subtree) {
    for (const auto& component : subtree->components()) {
        if (auto* transform = dynamic_cast<Transform*>(component.get())) {
            m_transforms.untrack(transform);
        } else if (auto* volume = dynamic_cast<BoundingVolume*>(component.get())) {
            m_volumes.untrack(volume);
        }
    }
    for (const auto& child : subtree->childEntities()) {
        untrackComponents(child.get());
    }
}

} // namespace Aurel::Spatial

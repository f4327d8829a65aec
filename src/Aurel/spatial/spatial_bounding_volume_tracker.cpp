/*
 * Ties the three spatial trackers to one aspect and empties them together.
 */
#include "Aurel/spatial/spatial_bounding_volume_tracker.h"

#include "Aurel/spatial/spatial_aspect.h"

namespace Aurel::Spatial {

// The entity tracker takes references to the other two, so it is built last.
BoundingVolumeTracker::BoundingVolumeTracker(SpatialAspect* aspect)
    : SceneGraphTracker<SpatialAspect, BoundingVolume>(aspect, kBit)
    , m_transformTracker(aspect, kTransformBit)
    , m_entityTracker(aspect, m_transformTracker, *this) {}

void BoundingVolumeTracker::clearAll() {
    m_entityTracker.clear();
    m_transformTracker.clear();
    clear();
}

} // namespace Aurel::Spatial

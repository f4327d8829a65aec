#pragma once

#include "Aurel/core/scene_graph_tracker.h"
#include "Aurel/spatial/transform.h"

#include <utility>
#include <vector>

namespace Aurel {

class SpatialAspect;

// A transform reports a change when its local matrix takes a new value; its
// world matrix is the spatial aspect's own output and is not followed.
template <>
struct SceneGraphTrackerTraits<Transform> {
    template <typename OnChanged, typename OnDestroyed>
    static void connect(Transform& transform, OnChanged&& onChanged, OnDestroyed&& onDestroyed,
                        std::vector<TarnBindings::ConnectionHandle>& handles) {
        handles.push_back(transform.localMatrixChanged.connect(std::forward<OnChanged>(onChanged)));
        handles.push_back(transform.entity.destroyed.connect(std::forward<OnDestroyed>(onDestroyed)));
    }
};

namespace Spatial {

using TransformTracker = SceneGraphTracker<SpatialAspect, Transform>;

} // namespace Spatial
} // namespace Aurel

#pragma once

#include "Aurel/core/aspect.h"
#include "Aurel/spatial/ray_hit.h"
#include "Aurel/spatial/spatial_bounding_volume_tracker.h"

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

namespace spdlog {
class logger;
}

namespace Aurel {

class Entity;

// Keeps the world matrices of the scene's transforms and bounding volumes
// current, and casts rays from the screen through the bounding volumes.
//
// Once per frame it updates only what changed: the subtree below the lowest
// common ancestor of every entity and transform that was tracked or reported
// a change since the last frame, starting from the world matrix above that
// ancestor; then, likewise, the bounding volumes.
class SpatialAspect : public Aspect {
public:
    static constexpr std::uint32_t kEntityBit = Spatial::EntityTracker::kBit;
    static constexpr std::uint32_t kTransformBit = Spatial::BoundingVolumeTracker::kTransformBit;
    static constexpr std::uint32_t kBoundingVolumeBit = Spatial::BoundingVolumeTracker::kBit;

    SpatialAspect();
    ~SpatialAspect() override;

    void onEngineFrame() override;
    void onRootEntityChanging(Entity* oldRoot, Entity* newRoot) override;
    void onRootEntityChanged(Entity* oldRoot, Entity* newRoot) override;

    // Casts the ray under `point` (window pixels, y downwards) through every
    // tracked bounding volume, in tracking order, and returns all hits
    // unsorted. `viewport` is x, y, width, height; a point that is not
    // strictly inside it casts nothing.
    std::vector<RayHit> screenCast(const glm::vec2& point, const glm::vec4& viewport, const glm::mat4& view,
                                   const glm::mat4& projection);
    // The same, appending to `hits`: a caller that casts every frame keeps
    // one list and its storage.
    void screenCast(const glm::vec2& point, const glm::vec4& viewport, const glm::mat4& view,
                    const glm::mat4& projection, std::vector<RayHit>& hits);

    Spatial::BoundingVolumeTracker& boundingVolumeTracker() noexcept { return m_boundingVolumeTracker; }
    Spatial::TransformTracker& transformTracker() noexcept {
        return m_boundingVolumeTracker.transformTracker();
    }
    Spatial::EntityTracker& entityTracker() noexcept { return m_boundingVolumeTracker.entityTracker(); }

private:
    Entity* changedTransformsAncestor();
    Entity* changedVolumesAncestor(Entity* start);

    std::shared_ptr<spdlog::logger> m_logger;
    Entity* m_root = nullptr;
    Spatial::BoundingVolumeTracker m_boundingVolumeTracker;
};

} // namespace Aurel

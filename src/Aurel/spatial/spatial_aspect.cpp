#include "Aurel/spatial/spatial_aspect.h"

#include "Aurel/core/entity.h"
#include "Aurel/spatial/picking/screen_cast.h"
#include "Aurel/spatial/transform.h"
#include "TarnFoundation/logging.h"

#include <cstddef>
#include <spdlog/spdlog.h>

namespace Aurel {

namespace {

// The lowest entity that has both `a` and `b` in its subtree; none for
// entities of different trees.
Entity* lowestCommonAncestor(Entity* a, Entity* b) {
    while (a->depth() > b->depth()) {
        a = a->parentEntity();
    }
    while (b->depth() > a->depth()) {
        b = b->parentEntity();
    }
    while (a != b) {
        a = a->parentEntity();
        b = b->parentEntity();
        if (!a || !b) {
            return nullptr;
        }
    }
    return a;
}

// Widens `ancestor` (none for none yet) to cover the entity of every item.
// Two entities without a common ancestor belong to different trees, which
// tracked items never do; `root` then covers them both.
template <typename Item, typename EntityOf>
Entity* widenAncestor(Entity* ancestor, const std::vector<Item*>& items, EntityOf&& entityOf, Entity* root) {
    for (Item* item : items) {
        Entity* entity = entityOf(item);
        if (!entity) {
            continue;
        }
        ancestor = ancestor ? lowestCommonAncestor(ancestor, entity) : entity;
        if (!ancestor) {
            return root;
        }
        // Nothing lies above a root.
        if (!ancestor->parentEntity()) {
            return ancestor;
        }
    }
    return ancestor;
}

Entity* itself(Entity* entity) {
    return entity;
}

template <typename ComponentT>
Entity* ownerOf(ComponentT* component) {
    return component->entity.get();
}

// The world matrix an entity's own transform is applied to: that of the
// nearest transform above it.
glm::mat4 worldMatrixAbove(const Entity* entity) {
    for (const Entity* above = entity->parentEntity(); above; above = above->parentEntity()) {
        if (const auto* transform = above->component<Transform>()) {
            return transform->worldMatrix.get();
        }
    }
    return glm::mat4(1.0f);
}

// Children by index, re-reading the list: a slot of a world matrix change may
// add entities on the way.
void updateTransforms(Entity* entity, const glm::mat4& parentWorld) {
    glm::mat4 world = parentWorld;
    if (auto* transform = entity->component<Transform>()) {
        world = parentWorld * transform->localMatrix.get();
        transform->worldMatrix.set(world);
    }
    const auto& children = entity->childEntities();
    for (std::size_t i = 0; i < children.size(); ++i) {
        updateTransforms(children[i].get(), world);
    }
}

void updateVolumes(Entity* entity, const glm::mat4& parentWorld) {
    const glm::mat4* world = &parentWorld;
    if (const auto* transform = entity->component<Transform>()) {
        world = &transform->worldMatrix.get();
    }
    const auto& components = entity->components();
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (auto* volume = dynamic_cast<BoundingVolume*>(components[i].get())) {
            volume->worldMatrix.set(*world);
        }
    }
    const auto& children = entity->childEntities();
    for (std::size_t i = 0; i < children.size(); ++i) {
        updateVolumes(children[i].get(), *world);
    }
}

} // namespace

SpatialAspect::SpatialAspect()
    : m_logger(TarnFoundation::createLogger("spatial aspect", spdlog::level::info))
    , m_boundingVolumeTracker(this) {
    setObjectName("Spatial Aspect");
}

SpatialAspect::~SpatialAspect() = default;

void SpatialAspect::onEngineFrame() {
    Entity* transformsFrom = nullptr;
    const bool transformsChanged = hasChangesPending(kEntityBit | kTransformBit);
    if (transformsChanged) {
        transformsFrom = changedTransformsAncestor();
        if (transformsFrom) {
            updateTransforms(transformsFrom, worldMatrixAbove(transformsFrom));
        }
    }
    if (transformsChanged || hasChangesPending(kBoundingVolumeBit)) {
        if (Entity* volumesFrom = changedVolumesAncestor(transformsFrom)) {
            updateVolumes(volumesFrom, worldMatrixAbove(volumesFrom));
        }
    }
    entityTracker().clearChanges();
    transformTracker().clearChanges();
    m_boundingVolumeTracker.clearChanges();
}

Entity* SpatialAspect::changedTransformsAncestor() {
    // What went away is not looked at: it may no longer exist, and its
    // subtree left with it.
    auto& entities = entityTracker();
    auto& transforms = transformTracker();
    Entity* ancestor = widenAncestor(nullptr, entities.added(), itself, m_root);
    ancestor = widenAncestor(ancestor, entities.changed(), itself, m_root);
    ancestor = widenAncestor(ancestor, transforms.added(), ownerOf<Transform>, m_root);
    return widenAncestor(ancestor, transforms.changed(), ownerOf<Transform>, m_root);
}

Entity* SpatialAspect::changedVolumesAncestor(Entity* start) {
    Entity* ancestor = widenAncestor(start, m_boundingVolumeTracker.added(), ownerOf<BoundingVolume>, m_root);
    return widenAncestor(ancestor, m_boundingVolumeTracker.changed(), ownerOf<BoundingVolume>, m_root);
}

std::vector<RayHit> SpatialAspect::screenCast(const glm::vec2& point, const glm::vec4& viewport,
                                              const glm::mat4& view, const glm::mat4& projection) {
    std::vector<RayHit> hits;
    screenCast(point, viewport, view, projection, hits);
    return hits;
}

void SpatialAspect::screenCast(const glm::vec2& point, const glm::vec4& viewport, const glm::mat4& view,
                               const glm::mat4& projection, std::vector<RayHit>& hits) {
    const auto ray = screenCastRay(point, viewport, view, projection);
    if (!ray) {
        return;
    }
    const auto& volumes = m_boundingVolumeTracker.tracked();
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        volumes[i]->appendRayHits(*ray, hits);
    }
}

void SpatialAspect::onRootEntityChanging(Entity* oldRoot, Entity*) {
    if (oldRoot) {
        m_boundingVolumeTracker.clearAll();
    }
    m_root = nullptr;
}

void SpatialAspect::onRootEntityChanged(Entity*, Entity* newRoot) {
    m_root = newRoot;
    if (newRoot) {
        entityTracker().track(newRoot);
    }
}

} // namespace Aurel

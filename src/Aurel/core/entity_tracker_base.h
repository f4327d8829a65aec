#pragma once

#include "Aurel/core/entity.h"
#include "Aurel/core/scene_graph_tracker.h"

#include <cstddef>

namespace Aurel {

// Tracks entities by subtree: tracking an entity tracks all its descendants,
// and children added or removed later are tracked or untracked as they come
// and go. Aspects derive from it and hand each entity's components to their
// component trackers in registerComponents.
template <typename AspectT>
class EntityTrackerBase : public SceneGraphTracker<AspectT, Entity> {
    using Base = SceneGraphTracker<AspectT, Entity>;

public:
    using Base::Base;

    bool track(Entity* entity) override {
        if (!Base::track(entity)) {
            return false;
        }
        registerComponents(entity);
        this->recordConnection(entity,
                               entity->childEntityAdded.connect([this](Entity* child) { track(child); }));
        this->recordConnection(
            entity, entity->childEntityRemoved.connect([this](Entity* child) { untrackSubtree(child); }));
        // By index: registering components of a child may add entities.
        const auto& children = entity->childEntities();
        for (std::size_t i = 0; i < children.size(); ++i) {
            track(children[i].get());
        }
        return true;
    }

protected:
    // Called once for every entity that becomes tracked.
    virtual void registerComponents(Entity* entity) { (void)entity; }
    // Called for every entity of a subtree that leaves the tree, while it is
    // still whole: the component trackers let go of its components.
    virtual void unregisterComponents(Entity* entity) { (void)entity; }

    // Hands the entity's first component of type ComponentT to `tracker`.
    template <typename ComponentT, typename Tracker>
    void registerComponentToTrack(Entity* entity, Tracker& tracker) {
        if (auto* component = entity->template component<ComponentT>()) {
            tracker.track(component);
        }
    }

    // Hands every component of type ComponentT of the entity to `tracker`.
    template <typename ComponentT, typename Tracker>
    void registerComponentsToTrack(Entity* entity, Tracker& tracker) {
        for (const auto& component : entity->components()) {
            if (auto* match = dynamic_cast<ComponentT*>(component.get())) {
                tracker.track(match);
            }
        }
    }

    // Takes every component of type ComponentT of the entity from `tracker`.
    template <typename ComponentT, typename Tracker>
    void unregisterComponentsFromTracking(Entity* entity, Tracker& tracker) {
        for (const auto& component : entity->components()) {
            if (auto* match = dynamic_cast<ComponentT*>(component.get())) {
                tracker.untrack(match);
            }
        }
    }

private:
    // A child leaving the tree takes its whole subtree along, whether it is
    // about to be destroyed or moved elsewhere.
    void untrackSubtree(Entity* entity) {
        unregisterComponents(entity);
        this->untrack(entity);
        const auto& children = entity->childEntities();
        for (std::size_t i = children.size(); i-- > 0;) {
            untrackSubtree(children[i].get());
        }
    }
};

} // namespace Aurel

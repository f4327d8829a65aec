#pragma once

#include "Aurel/core/component.h"
#include "TarnBindings/property.h"
#include "TarnBindings/signal.h"
#include "TarnFoundation/object.h"

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace Aurel {

// A node of the scene. An entity owns its child entities and its components;
// aspects follow the tree through its signals (see SceneGraphTracker).
class Entity : public TarnFoundation::Object {
public:
    Entity();
    // Children go first, last-first, each announced as removed before it is
    // destroyed; then `entityDestroyed`; then the components in list order.
    ~Entity() override;

    // Takes ownership of `child` and returns it. The child hears of its new
    // parent before this entity announces the child.
    Entity* addChildEntity(std::unique_ptr<Entity> child);

    template <typename T>
    requires std::is_base_of_v<Entity, T> T* addChildEntity(std::unique_ptr<T> child) {
        return static_cast<T*>(addChildEntity(std::unique_ptr<Entity>(std::move(child))));
    }

    // Takes `child` out of this entity and hands it back (none if it is not a
    // child of this one), announced exactly as during destruction; the caller
    // may give it to another parent.
    std::unique_ptr<Entity> takeChildEntity(Entity* child);

    // Takes ownership of `component`, makes this entity its owner and reports
    // the entity as changed. Throws ReadOnlyProperty if the component's
    // `entity` is bound (and then destroys the component).
    Component* addComponent(std::unique_ptr<Component> component);

    template <typename T>
    requires std::is_base_of_v<Component, T> T* addComponent(std::unique_ptr<T> component) {
        return static_cast<T*>(addComponent(std::unique_ptr<Component>(std::move(component))));
    }

    // The first component of type T, or none.
    template <typename T>
    T* component() const {
        for (const auto& candidate : m_components) {
            if (auto* match = dynamic_cast<T*>(candidate.get())) {
                return match;
            }
        }
        return nullptr;
    }

    // Every component of type T, in insertion order.
    template <typename T>
    std::vector<T*> componentsOfType() const {
        std::vector<T*> matches;
        for (const auto& candidate : m_components) {
            if (auto* match = dynamic_cast<T*>(candidate.get())) {
                matches.push_back(match);
            }
        }
        return matches;
    }

    Entity* parentEntity() const noexcept { return m_parentEntity; }
    const std::vector<std::unique_ptr<Component>>& components() const noexcept { return m_components; }
    const std::vector<std::unique_ptr<Entity>>& childEntities() const noexcept { return m_childEntities; }

    // −1 without a parent; 0 right under a root (a parent of depth −1);
    // otherwise one more than the parent.
    std::int32_t depth() const noexcept { return m_depth; }

    // The layers (bits from the LayerManager) this entity belongs to.
    TarnBindings::Property<std::uint32_t> layerMask;

    TarnBindings::Signal<Entity*> entityDestroyed;
    // A component was added or `layerMask` changed.
    TarnBindings::Signal<Entity*> entityChanged;
    TarnBindings::Signal<Entity*> childEntityAdded;
    TarnBindings::Signal<Entity*> childEntityRemoved;
    // Emitted by the child itself: (child, new parent or none).
    TarnBindings::Signal<Entity*, Entity*> parentEntityChanged;

private:
    void updateDepth();
    std::vector<std::unique_ptr<Entity>>::iterator findChild(Entity* child);
    std::unique_ptr<Entity> detachChildAt(std::size_t index);

    Entity* m_parentEntity = nullptr;
    std::vector<std::unique_ptr<Component>> m_components;
    std::vector<std::unique_ptr<Entity>> m_childEntities;
    std::int32_t m_depth = -1;
};

} // namespace Aurel

#include "Aurel/core/entity.h"

#include <algorithm>

namespace Aurel {

Entity::Entity() {
    // Both connections live as long as the entity's own signals.
    layerMask.valueChanged.connect([this](std::uint32_t) { entityChanged.emit(this); });
    parentEntityChanged.connect([this](Entity*, Entity*) { updateDepth(); });
}

Entity::~Entity() {
    while (!m_childEntities.empty()) {
        detachChildAt(m_childEntities.size() - 1).reset();
    }
    entityDestroyed.emit(this);
    // In list order, while the entity is still whole for their destructors.
    for (auto& component : m_components) {
        component.reset();
    }
    m_components.clear();
}

Entity* Entity::addChildEntity(std::unique_ptr<Entity> child) {
    Entity* raw = child.get();
    if (!raw) {
        return nullptr;
    }
    raw->m_parentEntity = this;
    m_childEntities.push_back(std::move(child));
    raw->parentEntityChanged.emit(raw, this);
    childEntityAdded.emit(raw);
    return raw;
}

std::vector<std::unique_ptr<Entity>>::iterator Entity::findChild(Entity* child) {
    return std::find_if(m_childEntities.begin(), m_childEntities.end(),
                        [child](const std::unique_ptr<Entity>& owned) { return owned.get() == child; });
}

std::unique_ptr<Entity> Entity::takeChildEntity(Entity* child) {
    const auto it = findChild(child);
    if (it == m_childEntities.end()) {
        return nullptr;
    }
    return detachChildAt(static_cast<std::size_t>(it - m_childEntities.begin()));
}

std::unique_ptr<Entity> Entity::detachChildAt(std::size_t index) {
    Entity* child = m_childEntities[index].get();
    child->m_parentEntity = nullptr;
    child->parentEntityChanged.emit(child, nullptr);
    // Looked up again: a slot of parentEntityChanged may have changed the
    // list. Usually it has not, and the child is still where it was: the
    // destructor, which takes the children from the back, then spends no
    // search on each.
    auto it = index < m_childEntities.size() && m_childEntities[index].get() == child
                  ? m_childEntities.begin() + std::ptrdiff_t(index)
                  : findChild(child);
    if (it == m_childEntities.end()) {
        return nullptr;
    }
    std::unique_ptr<Entity> owned = std::move(*it);
    m_childEntities.erase(it);
    childEntityRemoved.emit(child);
    return owned;
}

Component* Entity::addComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    if (!raw) {
        return nullptr;
    }
    raw->entity.set(this);
    m_components.push_back(std::move(component));
    entityChanged.emit(this);
    return raw;
}

void Entity::updateDepth() {
    if (!m_parentEntity) {
        m_depth = -1;
    } else {
        m_depth = m_parentEntity->m_depth < 0 ? 0 : m_parentEntity->m_depth + 1;
    }
    for (const auto& child : m_childEntities) {
        child->updateDepth();
    }
}

} // namespace Aurel

/*
 * Keeps a per-index table of followed ids and a queue of those whose world matrix has to be read
 * again. A transform's change signal goes through markMoved, which queues the id until clearMoved
 * empties the queue.
 */
#include "Aurel/render/transform_tracker.h"

#include "Aurel/core/entity.h"
#include "Aurel/spatial/transform.h"

namespace Aurel::Render {

glm::mat4 worldMatrixOf(const Entity* entity) {
    const Transform* transform = entity ? entity->component<Transform>() : nullptr;
    return transform ? transform->worldMatrix.get() : glm::mat4(1.0f);
}

TransformTracker::Followed* TransformTracker::followed(ObjectId id) {
    // Comparing the whole id rejects a stale one whose index now belongs to another.
    if (!id.isValid() || id.index >= m_followed.size() || m_followed[id.index].id != id)
        return nullptr;
    return &m_followed[id.index];
}

void TransformTracker::follow(ObjectId id, Transform* transform) {
    if (!id.isValid())
        return;
    if (m_followed.size() <= id.index)
        m_followed.resize(id.index + 1);
    Followed& entry = m_followed[id.index];
    entry.connection.disconnect();
    // Following the same id again keeps its flag, so an id already queued is not queued twice.
    if (entry.id != id) {
        entry.id = id;
        entry.moved = false;
    }
    // The slot captures the id, not the entry, because a later resize may move the entries.
    if (transform)
        entry.connection = transform->worldMatrixChanged.connect([this, id](Transform*) { markMoved(id); });
    markMoved(id);
}

void TransformTracker::forget(ObjectId id) {
    if (Followed* entry = followed(id)) {
        // Safe when the transform is gone: the handle holds its signal weakly.
        entry->connection.disconnect();
        *entry = Followed{};
    }
}

void TransformTracker::markMoved(ObjectId id) {
    Followed* entry = followed(id);
    if (!entry || entry->moved)
        return;
    entry->moved = true;
    m_moved.push_back(id);
}

void TransformTracker::clearMoved() {
    // Ids forgotten since they were queued find no entry and are skipped.
    for (const ObjectId id : m_moved)
        if (Followed* entry = followed(id))
            entry->moved = false;
    m_moved.clear();
}

void TransformTracker::clear() {
    for (Followed& entry : m_followed)
        entry.connection.disconnect();
    m_followed.clear();
    m_moved.clear();
}

} // namespace Aurel::Render

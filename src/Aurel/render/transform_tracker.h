#pragma once

#include "Aurel/render/object_ids.h"
#include "TarnBindings/connection_handle.h"

#include <glm/mat4x4.hpp>
#include <vector>

namespace Aurel {
class Entity;
class Transform;
} // namespace Aurel

namespace Aurel::Render {

// The world matrix the render side places what `entity` carries with: its
// transform's, the identity without one.
glm::mat4 worldMatrixOf(const Entity* entity);

// Which drawn entities' world matrices changed since the frame before. The
// spatial aspect writes the world matrices; their change signals only mark
// the mesh renderer's id here, and the render side re-reads the matrices of
// the marked ones alone, so that a frame in which nothing moved reads none.
class TransformTracker {
public:
    TransformTracker() = default;
    ~TransformTracker() { clear(); }
    TransformTracker(const TransformTracker&) = delete;
    TransformTracker& operator=(const TransformTracker&) = delete;

    // Follows the transform the mesh renderer `id` is placed by (none: it
    // stays where it is) and marks it moved, so that its matrix is read once.
    void follow(ObjectId id, Transform* transform);
    // Stops following `id`; its transform may be destroyed already.
    void forget(ObjectId id);
    void markMoved(ObjectId id);

    // The ids marked since clearMoved(), each once; some may have been
    // forgotten since.
    const std::vector<ObjectId>& moved() const noexcept { return m_moved; }
    void clearMoved();
    // Forgets everything.
    void clear();

private:
    struct Followed {
        ObjectId id;
        TarnBindings::ConnectionHandle connection;
        bool moved = false;
    };

    Followed* followed(ObjectId id);

    // By the index of the mesh renderer's id.
    std::vector<Followed> m_followed;
    std::vector<ObjectId> m_moved;
};

} // namespace Aurel::Render

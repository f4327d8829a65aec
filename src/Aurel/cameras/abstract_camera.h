#pragma once

#include "Aurel/core/entity.h"
#include "TarnBindings/connection_handle.h"
#include "TarnBindings/property.h"

#include <glm/vec3.hpp>

namespace Aurel {

class AbstractLens;
class Transform;

// An entity that looks at the scene. It owns a transform and reads where it
// stands and looks from it whenever the transform's world matrix changes:
// the camera looks along its local -Z with local +Y up.
class AbstractCamera : public Entity {
public:
    AbstractCamera();
    ~AbstractCamera() override;

    // What kind of camera this is, for code that handles kinds differently.
    virtual int cameraKind() const = 0;
    // The lens the camera projects with, or none.
    virtual AbstractLens* lens() const = 0;
    // Recomputes the camera's view matrices from position, view direction
    // and up vector.
    virtual void updateViewMatrices() = 0;

    Transform* transform() const noexcept { return m_transform; }

    TarnBindings::Property<glm::vec3> position{glm::vec3(0.0f)};
    // Not normalised.
    TarnBindings::Property<glm::vec3> viewDirection{glm::vec3(0.0f)};
    TarnBindings::Property<glm::vec3> upVector{glm::vec3(0.0f)};

private:
    void updateFromTransform();

    Transform* m_transform = nullptr;
    // The transform outlives this part of the camera (the entity destroys its
    // components last), so the connection is dropped explicitly.
    TarnBindings::ConnectionHandle m_worldMatrixConnection;
};

} // namespace Aurel

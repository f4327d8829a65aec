/*
 * Keeps a camera's position, up vector and view direction in step with the transform it creates
 * for itself, then has the subclass rebuild its view matrices from them.
 */
#include "Aurel/cameras/abstract_camera.h"

#include "Aurel/cameras/stereo_view_matrices.h"
#include "Aurel/spatial/transform.h"

#include <memory>

namespace Aurel {

AbstractCamera::AbstractCamera() {
    addComponent(std::make_unique<Transform>());
    m_transform = component<Transform>();
    m_worldMatrixConnection =
        m_transform->worldMatrix.valueChanged.connect([this](const glm::mat4&) { updateFromTransform(); });
}

AbstractCamera::~AbstractCamera() {
    m_worldMatrixConnection.disconnect();
}

void AbstractCamera::updateFromTransform() {
    const CameraFrame frame = cameraFrame(m_transform->worldMatrix.get(), m_transform->localMatrix.get());
    position.set(frame.position);
    upVector.set(frame.upVector);
    viewDirection.set(frame.viewDirection);
    // Comes last so that the subclass reads three new values, not a mix of old and new.
    updateViewMatrices();
}

} // namespace Aurel

/*
 * Binds the projection matrix to the lens parameters through projectionOf and passes each new
 * matrix value on as projectionMatrixChanged, with the lens itself as the argument.
 */
#include "Aurel/cameras/camera_lens.h"

#include "Aurel/cameras/lens_projection.h"
#include "TarnBindings/expression.h"

namespace Aurel {

namespace {

// The order must match the properties given to makeBoundProperty: eight floats in a row can be
// swapped without a compile error.
glm::mat4 projectionOf(float fieldOfView, float aspectRatio, float left, float right, float bottom, float top,
                       float nearPlane, float farPlane, AbstractLens::ProjectionType type) {
    return lensProjection(fieldOfView, aspectRatio, left, right, bottom, top, nearPlane, farPlane,
                          type == AbstractLens::ProjectionType::Orthographic);
}

} // namespace

CameraLens::CameraLens()
    : projectionMatrix(TarnBindings::makeBoundProperty(projectionOf, fieldOfView, aspectRatio, left, right,
                                                       bottom, top, nearPlane, farPlane, projectionType)) {
    // Lives as long as projectionMatrix.
    projectionMatrix.valueChanged.connect([this](const glm::mat4&) { projectionMatrixChanged.emit(this); });
}

CameraLens::~CameraLens() {
    // By the time the base destructor runs, projectionMatrix is already gone.
    lensDestroyed.emit(this);
}

} // namespace Aurel

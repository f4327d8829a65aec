/*
 * Turns value changes of the two matrix properties into signals that carry the transform itself.
 */
#include "Aurel/spatial/transform.h"

#include <utility>

namespace Aurel {

Transform::Transform() {
    relayLocalMatrixChanges();
    // Lives as long as the property; nothing moves worldMatrix.
    worldMatrix.valueChanged.connect([this](const glm::mat4&) { worldMatrixChanged.emit(this); });
}

Transform::~Transform() = default;

void Transform::bindLocalMatrix(TarnBindings::Property<glm::mat4>&& bound) {
    localMatrix = std::move(bound);
    // Has to follow the move: a connection made before it would go with the old property.
    relayLocalMatrixChanges();
}

void Transform::relayLocalMatrixChanges() {
    localMatrix.valueChanged.connect([this](const glm::mat4&) { localMatrixChanged.emit(this); });
}

} // namespace Aurel

#pragma once

#include "Aurel/core/component.h"
#include "TarnBindings/property.h"
#include "TarnBindings/signal.h"

#include <glm/mat4x4.hpp>

namespace Aurel {

// Places an entity relative to its parent. The spatial aspect walks the tree
// once per frame and writes the accumulated `worldMatrix`; everything else
// reads it.
class Transform : public Component {
public:
    Transform();
    ~Transform() override;

    // Relative to the parent entity's world matrix.
    TarnBindings::Property<glm::mat4> localMatrix{glm::mat4(1.0f)};
    // Written by the spatial aspect from the entity tree.
    TarnBindings::Property<glm::mat4> worldMatrix{glm::mat4(1.0f)};

    // The local matrix took a new value; this is what the spatial aspect
    // follows to know which subtrees to update.
    TarnBindings::Signal<Transform*> localMatrixChanged;
    TarnBindings::Signal<Transform*> worldMatrixChanged;

protected:
    // Makes `localMatrix` the bound property `bound` (read-only from then on)
    // and keeps `localMatrixChanged` following it. Moving a property into
    // `localMatrix` drops the connections of the old one, so subclasses that
    // derive the local matrix from their own properties go through here.
    void bindLocalMatrix(TarnBindings::Property<glm::mat4>&& bound);

private:
    void relayLocalMatrixChanges();
};

} // namespace Aurel

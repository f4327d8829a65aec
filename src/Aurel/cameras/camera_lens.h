#pragma once

#include "Aurel/cameras/abstract_lens.h"
#include "TarnBindings/property.h"

#include <glm/mat4x4.hpp>

namespace Aurel {

// A lens whose projection matrix is always current: it is bound to the nine
// lens parameters and recomputed as soon as one of them changes.
class CameraLens : public AbstractLens {
public:
    CameraLens();
    // Emits `lensDestroyed` before anything of the lens is torn down.
    ~CameraLens() override;

    void* rendererData() const override { return nullptr; }

    // Column-major; read-only.
    TarnBindings::Property<glm::mat4> projectionMatrix;
};

} // namespace Aurel

#pragma once

#include "Aurel/spatial/transform.h"
#include "TarnBindings/property.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace Aurel {

// A transform given as scale, rotation and translation. Its local matrix is
// bound to T · R · S and therefore read-only.
class SrtTransform : public Transform {
public:
    SrtTransform();
    ~SrtTransform() override;

    TarnBindings::Property<glm::vec3> scale{glm::vec3(1.0f)};
    TarnBindings::Property<glm::quat> rotation{glm::quat(1.0f, 0.0f, 0.0f, 0.0f)};
    TarnBindings::Property<glm::vec3> translation{glm::vec3(0.0f)};
};

// T · R · S. The quaternion is used as it is, without normalising it.
glm::mat4 srtMatrix(const glm::vec3& scale, const glm::quat& rotation, const glm::vec3& translation);

} // namespace Aurel

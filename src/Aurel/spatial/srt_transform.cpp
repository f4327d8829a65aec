#include "Aurel/spatial/srt_transform.h"

#include "TarnBindings/expression.h"

namespace Aurel {

SrtTransform::SrtTransform() {
    // The base's localMatrix exists before these three properties do, so the
    // binding can only be installed now.
    bindLocalMatrix(TarnBindings::makeBoundProperty(srtMatrix, scale, rotation, translation));
}

SrtTransform::~SrtTransform() = default;

glm::mat4 srtMatrix(const glm::vec3& scale, const glm::quat& rotation, const glm::vec3& translation) {
    const float w = rotation.w;
    const float x = rotation.x;
    const float y = rotation.y;
    const float z = rotation.z;
    // Spelled out from the components rather than left to glm's quaternion
    // cast, so that the matrix never depends on glm's quaternion
    // configuration. m[column][row]; the columns of R are scaled by S.
    glm::mat4 m(1.0f);
    m[0][0] = (1.0f - 2.0f * (y * y + z * z)) * scale.x;
    m[0][1] = 2.0f * (x * y + w * z) * scale.x;
    m[0][2] = 2.0f * (x * z - w * y) * scale.x;
    m[1][0] = 2.0f * (x * y - w * z) * scale.y;
    m[1][1] = (1.0f - 2.0f * (x * x + z * z)) * scale.y;
    m[1][2] = 2.0f * (y * z + w * x) * scale.y;
    m[2][0] = 2.0f * (x * z + w * y) * scale.z;
    m[2][1] = 2.0f * (y * z - w * x) * scale.z;
    m[2][2] = (1.0f - 2.0f * (x * x + y * y)) * scale.z;
    m[3][0] = translation.x;
    m[3][1] = translation.y;
    m[3][2] = translation.z;
    return m;
}

} // namespace Aurel

#include "Aurel/cameras/lens_projection.h"

#include <cmath>

namespace Aurel {

glm::mat4 lensProjection(float fieldOfView, float aspectRatio, float left, float right, float bottom,
                         float top, float nearPlane, float farPlane, bool orthographic) {
    glm::mat4 m(0.0f);
    if (orthographic) {
        m[0][0] = 2.0f / (right - left);
        m[1][1] = 2.0f / (bottom - top);
        // z = -near lands on depth 1, z = -far on 0.
        m[2][2] = 1.0f / (farPlane - nearPlane);
        m[3][0] = -(right + left) / (right - left);
        m[3][1] = -(bottom + top) / (bottom - top);
        m[3][2] = farPlane / (farPlane - nearPlane);
        m[3][3] = 1.0f;
        return m;
    }
    constexpr float kRadiansPerDegree = 0.017453292f;
    const float t = std::tan(fieldOfView * kRadiansPerDegree * 0.5f);
    m[0][0] = 1.0f / (t * aspectRatio);
    m[1][1] = 1.0f / t;
    // Depth = near (z + far) / (-z (far - near)): 1 at z = -near, 0 at z = -far.
    m[2][2] = nearPlane / (farPlane - nearPlane);
    m[2][3] = -1.0f;
    m[3][2] = farPlane * nearPlane / (farPlane - nearPlane);
    return m;
}

} // namespace Aurel

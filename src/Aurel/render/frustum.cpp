#include "Aurel/render/frustum.h"

#include "Aurel/cameras/clip_depth.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace Aurel::Render {

FrustumPlanes frustumPlanes(const glm::mat4& viewProjection) noexcept {
    // glm indexes columns first; the planes are built from rows. Clip depth
    // runs from 0 (far) to w (near), clip_depth.h: the near plane is
    // w - z >= 0, the far plane z >= 0.
    static_assert(kNearClipDepth == 1.0f && kFarClipDepth == 0.0f);
    const glm::mat4 rows = glm::transpose(viewProjection);
    FrustumPlanes planes = {rows[3] + rows[0], rows[3] - rows[0], rows[3] + rows[1],
                            rows[3] - rows[1], rows[3] - rows[2], rows[2]};
    for (glm::vec4& plane : planes)
        plane /= glm::length(glm::vec3(plane));
    return planes;
}

bool isOutsideFrustum(const FrustumPlanes& planes, const BoundingSphere& sphere) noexcept {
    for (const glm::vec4& plane : planes) {
        if (glm::dot(glm::vec3(plane), sphere.center) + plane.w < -sphere.radius)
            return true;
    }
    return false;
}

bool isOutsideFrustum(const FrustumPlanes& planes, const BoundingSphere& localSphere,
                      const glm::mat4& worldMatrix) noexcept {
    return isOutsideFrustum(planes, transformedSphere(worldMatrix, localSphere));
}

} // namespace Aurel::Render

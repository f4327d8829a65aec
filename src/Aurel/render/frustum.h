#pragma once

#include "Aurel/spatial/bounding_sphere.h"

#include <array>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

namespace Aurel::Render {

// Left, right, bottom, top, near, far: xyz is the unit inward normal, w the
// distance term, so dot(xyz, p) + w is the signed distance of p.
using FrustumPlanes = std::array<glm::vec4, 6>;

// The planes of the clip volume of `viewProjection` (the engine's reversed
// clip depth, 1 at the near plane and 0 at the far one), in world space:
// row3 ± row0, row3 ± row1, then row3 − row2 (near) and row2 (far), each
// normalised by the length of its normal.
FrustumPlanes frustumPlanes(const glm::mat4& viewProjection) noexcept;

// Whether the sphere lies wholly behind one of the planes.
bool isOutsideFrustum(const FrustumPlanes& planes, const BoundingSphere& sphere) noexcept;

// The culling test of a mesh renderer: its local sphere is carried into world
// space the way bounding volumes do it, then tested.
bool isOutsideFrustum(const FrustumPlanes& planes, const BoundingSphere& localSphere,
                      const glm::mat4& worldMatrix) noexcept;

} // namespace Aurel::Render

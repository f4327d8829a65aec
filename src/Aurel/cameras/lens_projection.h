#pragma once

#include <glm/mat4x4.hpp>

namespace Aurel {

// The projection matrix of a camera lens (column-major), right-handed, with
// the engine's clip depth (clip_depth.h): the near plane at depth 1, the far
// plane at 0. Perspective: vertical field of view in degrees. Orthographic:
// the vertical axis is inverted with respect to the usual orthographic
// matrix. Nothing is validated: equal planes or extents give infinities or
// NaN, which are passed on as they are.
glm::mat4 lensProjection(float fieldOfView, float aspectRatio, float left, float right, float bottom,
                         float top, float nearPlane, float farPlane, bool orthographic);

} // namespace Aurel

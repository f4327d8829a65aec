#pragma once

#include "Aurel/spatial/ray.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <optional>

namespace Aurel {

// The ray under a window pixel: from the near plane to the far plane of the
// camera given by `view` and `projection`. `point` is in window pixels with y
// downwards; `viewport` is x, y, width, height. A point that is not strictly
// inside the viewport (on its border counts as outside) casts nothing, and so
// does a camera whose matrices do not give two distinct finite points.
std::optional<Ray> screenCastRay(const glm::vec2& point, const glm::vec4& viewport, const glm::mat4& view,
                                 const glm::mat4& projection);

} // namespace Aurel

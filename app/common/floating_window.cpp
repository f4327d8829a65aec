/*
 * Projects a point through both eyes' matrices to size the edge band it needs.
 */
#include "common/floating_window.h"

#include <algorithm>
#include <glm/vec4.hpp>

float crossedParallaxShare(const glm::mat4& leftViewProjection, const glm::mat4& rightViewProjection,
                           glm::vec3 point) {
    const glm::vec4 left = leftViewProjection * glm::vec4(point, 1.0f);
    const glm::vec4 right = rightViewProjection * glm::vec4(point, 1.0f);
    if (left.w <= 0.0f || right.w <= 0.0f)
        return 0.0f;
    // Normalised x spans the view's width twice.
    const float parallax = (left.x / left.w - right.x / right.w) / 2.0f;
    // Left x 0.2 and right x -0.1 give 0.15; behind the screen plane the difference is negative,
    // so 0.
    return std::clamp(parallax, 0.0f, kFloatingWindowMaximumBand);
}

#include "Aurel/spatial/picking/screen_cast.h"

#include "Aurel/cameras/clip_depth.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace Aurel {

namespace {

bool isFinite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

std::optional<Ray> screenCastRay(const glm::vec2& point, const glm::vec4& viewport, const glm::mat4& view,
                                 const glm::mat4& projection) {
    const float x0 = viewport[0];
    const float y0 = viewport[1];
    const float width = viewport[2];
    const float height = viewport[3];
    if (!(point.x > x0 && point.x < x0 + width && point.y > y0 && point.y < y0 + height))
        return std::nullopt;

    // Window y runs downwards, normalised device y upwards: the viewport's
    // top row (window y = y0) is device y = +1, whatever y0 is.
    const float flippedY = y0 + height - point.y;
    const glm::mat4 unproject = glm::inverse(projection * view);
    const float ndcX = 2.0f * (point.x - x0) / width - 1.0f;
    const float ndcY = 2.0f * flippedY / height - 1.0f;
    const auto unprojected = [&](float depth) {
        const glm::vec4 p = unproject * glm::vec4(ndcX, ndcY, depth, 1.0f);
        return glm::vec3(p) / p.w;
    };
    const glm::vec3 nearPoint = unprojected(kNearClipDepth);
    const glm::vec3 farPoint = unprojected(kFarClipDepth);

    // A singular or broken camera gives infinities or NaN here; a ray made of
    // them would report hits everywhere or nowhere at random.
    const float length = glm::distance(nearPoint, farPoint);
    if (!isFinite(nearPoint) || !isFinite(farPoint) || !(length > 0.0f) || !std::isfinite(length))
        return std::nullopt;
    return Ray{nearPoint, glm::normalize(farPoint - nearPoint), length};
}

} // namespace Aurel

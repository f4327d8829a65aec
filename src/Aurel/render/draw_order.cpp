#include "Aurel/render/draw_order.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/geometric.hpp>
#include <limits>

namespace Aurel::Render {

float viewDepth(const glm::vec3& center, const glm::vec3& cameraPosition,
                const glm::vec3& viewDirection) noexcept {
    const float depth = glm::dot(center - cameraPosition, viewDirection);
    return std::isnan(depth) ? -std::numeric_limits<float>::infinity() : depth;
}

// std::sort with the record as the last key gives the order a stable sort
// would, without the stable sort's temporary buffer: the frame loop must not
// allocate.
void sortOpaque(std::span<DrawItem> items) noexcept {
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.mesh != b.mesh)
            return a.mesh < b.mesh;
        if (a.material != b.material)
            return a.material < b.material;
        return a.record < b.record;
    });
}

void sortBackToFront(std::span<DrawItem> items) noexcept {
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.depth != b.depth)
            return a.depth > b.depth;
        return a.record < b.record;
    });
}

void sortForPhase(RenderPhase::Type type, std::span<DrawItem> items) noexcept {
    switch (type) {
    case RenderPhase::Type::Opaque:
        sortOpaque(items);
        break;
    case RenderPhase::Type::Alpha:
        sortBackToFront(items);
        break;
    case RenderPhase::Type::Unsorted:
        break;
    }
}

} // namespace Aurel::Render

#pragma once

#include "Aurel/render/render_phase.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <span>

namespace Aurel::Render {

// One mesh renderer to draw in a phase, with what orders it.
struct DrawItem {
    // The position of the mesh renderer's record in the algorithm's list:
    // record order, and the last word when everything else is equal.
    uint32_t record = 0;
    // The indices of the ids of the mesh and the material it draws with.
    uint32_t mesh = 0;
    uint32_t material = 0;
    // For back-to-front order; see viewDepth().
    float depth = 0.0f;
};

// How far `center` lies in front of the camera along its view direction:
// dot(center − position, viewDirection). A NaN (from a degenerate matrix)
// counts as farthest behind, so that sorting stays well defined.
float viewDepth(const glm::vec3& center, const glm::vec3& cameraPosition,
                const glm::vec3& viewDirection) noexcept;

// Grouped by mesh, and by material within a mesh, so that vertex buffers and
// material bind groups change as rarely as possible; record order within a
// group.
void sortOpaque(std::span<DrawItem> items) noexcept;

// Decreasing depth (farthest first), so blended surfaces cover what lies
// behind them; record order among equal depths.
void sortBackToFront(std::span<DrawItem> items) noexcept;

// The order of a phase type: opaque and alpha as above, unsorted keeps the
// record order the items were collected in.
void sortForPhase(RenderPhase::Type type, std::span<DrawItem> items) noexcept;

} // namespace Aurel::Render

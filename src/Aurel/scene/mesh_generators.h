#pragma once

#include "Aurel/formats/mesh_data.h"

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

namespace Aurel {

// A UV sphere of `rings` latitude bands and `slices` longitude segments, with
// (rings + 1) × (slices + 1) vertices from the top pole down. Positions are
// transformed by `transform`, normals by the inverse transpose of its upper
// 3 × 3 and not renormalised, so a scaled sphere keeps normals of matching
// length. Fewer than 2 rings or no slice at all give an empty mesh: the caps
// would index vertices that do not exist.
MeshData generateSphere(uint32_t rings, uint32_t slices, float radius, const glm::mat4& transform);

// A grid of `resolution.x` columns by `resolution.y` rows of vertices in the
// local xz-plane, centred on the origin, facing +y. A resolution below 2 in
// either direction gives an empty mesh (there is no cell to draw).
MeshData generatePlane(float width, float depth, glm::uvec2 resolution, const glm::mat4& transform);

} // namespace Aurel

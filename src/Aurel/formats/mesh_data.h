#pragma once

#include "TarnGpu/graphics_pipeline_options.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace Aurel {

// One vertex of the layout every mesh builder produces: position, normal and
// texture coordinate, tightly packed in one buffer.
struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f};
    glm::vec2 texCoord{0.0f};
};
static_assert(sizeof(Vertex) == 32, "the standard vertex format has a stride of 32 bytes");

// The geometry a mesh builder hands to a mesh: vertices in the standard
// layout and 32-bit triangle-list indices into them.
struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
};

// Binding 0 with a stride of 32 bytes per vertex; position at location 0,
// normal at 1, texture coordinate at 2.
TarnGpu::VertexOptions standardVertexFormat();

} // namespace Aurel

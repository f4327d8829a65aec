/*
 * Describes Vertex to a graphics pipeline, taking stride and offsets from the struct itself so
 * that they follow its layout.
 */
#include "Aurel/formats/mesh_data.h"

#include <cstddef>

namespace Aurel {

TarnGpu::VertexOptions standardVertexFormat() {
    using TarnGpu::Format;
    // Offsets come to 0, 12 and 24 bytes; a field whose type changes needs its format changed here
    // too.
    return TarnGpu::VertexOptions{
        .buffers = {{.binding = 0, .stride = sizeof(Vertex), .inputRate = TarnGpu::VertexRate::Vertex}},
        .attributes = {
            {.location = 0,
             .binding = 0,
             .format = Format::R32G32B32_SFLOAT,
             .offset = offsetof(Vertex, position)},
            {.location = 1,
             .binding = 0,
             .format = Format::R32G32B32_SFLOAT,
             .offset = offsetof(Vertex, normal)},
            {.location = 2,
             .binding = 0,
             .format = Format::R32G32_SFLOAT,
             .offset = offsetof(Vertex, texCoord)},
        }};
}

} // namespace Aurel

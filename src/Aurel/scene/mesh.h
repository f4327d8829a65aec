#pragma once

#include "TarnBindings/property.h"
#include "TarnBindings/signal.h"
#include "TarnFoundation/object.h"
#include "TarnGpu/graphics_pipeline_options.h"

#include <cstddef>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <span>
#include <string>
#include <vector>

namespace Aurel {

class Buffer;
struct MeshData;

// Geometry for the renderer: vertex buffers (one per binding of the vertex
// format, in binding order), an optional buffer of 32-bit indices and the
// vertex format that describes them. The object name serves as its label.
class Mesh : public TarnFoundation::Object {
public:
    Mesh();
    // Emits `destroyed` first.
    ~Mesh() override;

    // Each byte vector becomes a vertex buffer owned by this mesh; together
    // they replace `vertexBuffers`. The buffers an earlier call made go (the
    // render side releases their GPU buffers once no frame uses them).
    void setVertices(const std::vector<std::vector<std::byte>>& vertices);
    // One index buffer owned by this mesh replaces `indexBuffer`, and the one
    // an earlier call made goes.
    void setIndices(std::span<const uint32_t> indices);
    void setVertexFormat(const TarnGpu::VertexOptions& format);

    // Replaces the geometry with a Wavefront OBJ file's triangles in the
    // standard vertex layout. Throws std::runtime_error "Cannot open file
    // [<path>]\n" when the file cannot be opened; contents the OBJ reader
    // rejects leave the mesh as it was.
    void loadObj(const std::string& path);
    // A UV sphere and a grid plane in the standard vertex layout (see
    // mesh_generators.h for their exact shape).
    void generateSphere(uint32_t rings, uint32_t slices, float radius, const glm::mat4& transform);
    void generatePlane(float width, float depth, glm::uvec2 resolution, const glm::mat4& transform);

    // Vertices, indices and the standard vertex format of built geometry.
    void setMeshData(const MeshData& mesh);

    TarnBindings::Signal<Mesh*> changed;
    TarnBindings::Signal<Mesh*> destroyed;

    TarnBindings::Property<std::vector<Buffer*>> vertexBuffers;
    // Byte offset of the vertex data in each vertex buffer; a missing entry means 0.
    TarnBindings::Property<std::vector<uint64_t>> vertexBufferOffsets;
    TarnBindings::Property<Buffer*> indexBuffer{nullptr};
    TarnBindings::Property<TarnGpu::VertexOptions> vertexFormat;

private:
    // Destroys `made` (buffers this mesh created) unless still in use here.
    void dropMadeBuffers(std::vector<Buffer*>& made);

    std::vector<Buffer*> m_madeVertexBuffers;
    std::vector<Buffer*> m_madeIndexBuffer;
};

} // namespace Aurel

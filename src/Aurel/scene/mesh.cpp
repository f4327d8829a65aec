/*
 * Stores geometry as child buffers of the mesh and publishes them through properties whose changes
 * are all relayed as `changed`. Files and generated shapes both pass through setMeshData, which
 * sets vertices, indices and format in turn. The mesh remembers which buffers it made itself, so
 * replacing geometry destroys those and leaves buffers supplied by a caller alone.
 */
#include "Aurel/scene/mesh.h"

#include "Aurel/formats/mesh_data.h"
#include "Aurel/scene/mesh_generators.h"
#include "Aurel/formats/obj_loader.h"
#include "Aurel/scene/preset_buffer.h"
#include "Aurel/scene/value_changes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace Aurel {

namespace {

template <typename T>
std::vector<std::byte> bytesOf(std::span<const T> values) {
    std::vector<std::byte> bytes(values.size_bytes());
    // The data pointer of an empty span may be null, which memcpy does not allow even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

} // namespace

Mesh::Mesh() {
    const auto notify = [this](const auto&) { changed.emit(this); };
    connectValueChanges(notify, vertexBuffers, vertexBufferOffsets, indexBuffer, vertexFormat);
}

Mesh::~Mesh() {
    destroyed.emit(this);
}

void Mesh::setVertices(const std::vector<std::vector<std::byte>>& vertices) {
    std::vector<Buffer*> buffers;
    buffers.reserve(vertices.size());
    for (const auto& bytes : vertices)
        buffers.push_back(addChild(std::make_unique<VertexBuffer>(bytes)));
    // The old buffers are destroyed only after the property holds the new list, so listeners can
    // let go of them while they still exist.
    std::vector<Buffer*> earlier = std::exchange(m_madeVertexBuffers, buffers);
    vertexBuffers.set(std::move(buffers));
    dropMadeBuffers(earlier);
}

void Mesh::setIndices(std::span<const uint32_t> indices) {
    // An empty span still makes a buffer, so the mesh then counts as indexed with zero indices.
    Buffer* buffer = addChild(std::make_unique<IndexBuffer>(bytesOf(indices)));
    std::vector<Buffer*> earlier = std::exchange(m_madeIndexBuffer, {buffer});
    indexBuffer.set(buffer);
    dropMadeBuffers(earlier);
}

void Mesh::dropMadeBuffers(std::vector<Buffer*>& made) {
    for (Buffer* buffer : made) {
        const std::vector<Buffer*>& current = vertexBuffers.get();
        // The caller may have put one of them back in place by hand.
        if (buffer == indexBuffer.get() || std::find(current.begin(), current.end(), buffer) != current.end())
            continue;
        takeChild(buffer).reset();
    }
    made.clear();
}

void Mesh::setVertexFormat(const TarnGpu::VertexOptions& format) {
    vertexFormat.set(format);
}

// The three properties change one after another, so a listener to `changed` can see new vertices
// with the old indices or format.
void Mesh::setMeshData(const MeshData& mesh) {
    setVertices({bytesOf(std::span<const Vertex>(mesh.vertices))});
    setIndices(mesh.indices);
    setVertexFormat(standardVertexFormat());
}

void Mesh::loadObj(const std::string& path) {
    if (const std::optional<MeshData> mesh = loadObjFile(path))
        setMeshData(*mesh);
}

// Arguments that yield an empty mesh still replace the current geometry, with empty buffers.
void Mesh::generateSphere(uint32_t rings, uint32_t slices, float radius, const glm::mat4& transform) {
    setMeshData(Aurel::generateSphere(rings, slices, radius, transform));
}

void Mesh::generatePlane(float width, float depth, glm::uvec2 resolution, const glm::mat4& transform) {
    setMeshData(Aurel::generatePlane(width, depth, resolution, transform));
}

} // namespace Aurel

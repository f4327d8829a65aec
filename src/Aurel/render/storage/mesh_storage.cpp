/*
 * Resolves the scene buffers of meshes to GPU handles, offsets and draw counts. build() does this
 * work for add(), for update() and for followBufferChanges(), which runs it again for all meshes
 * when the buffer storage's generation has moved. Handles are copied into the mesh's resource, so
 * after a buffer is replaced they are stale until one of these calls rebuilds it.
 */
#include "Aurel/render/storage/mesh_storage.h"

#include "Aurel/scene/buffer.h"
#include "Aurel/scene/mesh.h"
#include "Aurel/render/renderer.h"
#include "TarnFoundation/logging.h"

#include <fmt/format.h>

namespace Aurel::Render {

MeshStorage::MeshStorage(Renderer& renderer)
    : ResourceStorage(renderer)
    , m_logger(TarnFoundation::createLogger("renderer", spdlog::level::debug)) {}

void MeshStorage::add(Mesh* mesh) {
    auto& slot = m_resources[mesh];
    // A mesh added again keeps its resource and its id, and is rebuilt in place.
    if (!slot) {
        slot = std::make_unique<MeshResource>();
        issueId(mesh, slot.get());
    }
    build(*mesh, *slot);
}

void MeshStorage::update(Mesh* mesh) {
    MeshResource* resource = find(mesh);
    if (!resource) {
        warnMissing(m_logger, "Mesh", mesh->objectName());
        return;
    }
    build(*mesh, *resource);
}

void MeshStorage::remove(const Mesh* mesh) {
    // The id goes first because its table holds a raw pointer to the resource that erase()
    // destroys.
    retireId(mesh);
    if (m_resources.erase(mesh) == 0)
        warnMissing(m_logger, "Mesh", fmt::format("{}", fmt::ptr(mesh)));
}

void MeshStorage::releaseAll() {
    retireAllIds();
    m_resources.clear();
}

void MeshStorage::followBufferChanges() {
    const uint64_t generation = m_renderer->buffers().generation();
    if (generation == m_bufferGeneration)
        return;
    m_bufferGeneration = generation;
    // Only live meshes have resources: a removed mesh left the storage in the
    // same frame in which its tracker reported it.
    for (auto& [mesh, resource] : m_resources)
        build(*mesh, *resource);
}

void MeshStorage::build(const Mesh& mesh, MeshResource& resource) {
    BufferStorage& buffers = m_renderer->buffers();
    const std::vector<Buffer*>& vertexBuffers = mesh.vertexBuffers.get();
    const std::vector<uint64_t>& offsets = mesh.vertexBufferOffsets.get();
    const TarnGpu::VertexOptions& format = mesh.vertexFormat.get();

    resource.vertexBuffers.clear();
    resource.vertexCount = 0;
    bool counted = false;
    for (size_t i = 0; i < vertexBuffers.size(); ++i) {
        const BufferResource* gpu = vertexBuffers[i] ? buffers.find(vertexBuffers[i]) : nullptr;
        // A null or unknown buffer still gets an entry, with an invalid handle, so that an entry's
        // index keeps matching the position in the mesh's list.
        MeshResource::VertexBuffer entry;
        // The offset list may be shorter than the buffer list; buffers past its end start at 0.
        const uint64_t offset = i < offsets.size() ? offsets[i] : 0;
        if (gpu) {
            entry.buffer = gpu->buffer.handle();
            entry.offsets = {offset + gpu->frameSlotOffset(0), offset + gpu->frameSlotOffset(1)};
        }
        resource.vertexBuffers.push_back(entry);
        // The vertex count comes from the first buffer read per vertex.
        if (!counted && vertexBuffers[i]) {
            for (const TarnGpu::VertexBufferLayout& layout : format.buffers) {
                if (layout.binding == i && layout.inputRate == TarnGpu::VertexRate::Vertex &&
                    layout.stride > 0) {
                    // 1200 bytes at a stride of 12 give 100 vertices; the division drops a partial
                    // vertex at the end.
                    resource.vertexCount = uint32_t(vertexBuffers[i]->size.get() / layout.stride);
                    counted = true;
                }
            }
        }
    }

    const Buffer* indexBuffer = mesh.indexBuffer.get();
    const BufferResource* gpuIndices = indexBuffer ? buffers.find(indexBuffer) : nullptr;
    resource.indexBuffer = gpuIndices ? gpuIndices->buffer.handle() : TarnGpu::Handle<TarnGpu::Buffer_t>{};
    // Indices are taken as 32-bit, so 36 bytes give 9.
    resource.indexCount = indexBuffer ? uint32_t(indexBuffer->size.get() / sizeof(uint32_t)) : 0;
    resource.instanceCount = 1;
}

} // namespace Aurel::Render

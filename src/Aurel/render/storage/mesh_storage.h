#pragma once

#include "Aurel/render/storage/resource_storage.h"
#include "TarnGpu/handle.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Aurel {
class Mesh;
}

namespace Aurel::Render {

// What a draw of a mesh binds: its vertex buffers with one offset per frame
// slot, its index buffer, and how many indices or vertices it has.
struct MeshResource {
    struct VertexBuffer {
        TarnGpu::Handle<TarnGpu::Buffer_t> buffer;
        std::array<uint64_t, 2> offsets{}; // by frame slot
    };

    std::vector<VertexBuffer> vertexBuffers;
    TarnGpu::Handle<TarnGpu::Buffer_t> indexBuffer;
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 1;

    bool isIndexed() const noexcept { return indexBuffer.isValid(); }
};

// The meshes of the scene, over the GPU buffers of the buffer storage (which
// must know the mesh's buffers first). The buffers belong to that storage; a
// mesh only refers to them.
class MeshStorage : public ResourceStorage<Mesh, MeshResource> {
public:
    explicit MeshStorage(Renderer& renderer);

    void add(Mesh* mesh);
    void update(Mesh* mesh);
    void remove(const Mesh* mesh);
    void releaseAll();

    // Looks the buffers of every mesh up again when the buffer storage
    // replaced or removed GPU buffers since the last call.
    void followBufferChanges();

private:
    void build(const Mesh& mesh, MeshResource& resource);

    std::shared_ptr<spdlog::logger> m_logger;
    uint64_t m_bufferGeneration = 0;
};

} // namespace Aurel::Render

#pragma once

#include "Aurel/render/storage/resource_storage.h"
#include "TarnGpu/buffer.h"
#include "TarnGpu/gpu_core.h"

#include <cstdint>
#include <vector>

namespace Aurel {
class Buffer;
}

namespace Aurel::Render {

// The GPU buffer of a scene buffer and what it was made for. A host-visible
// buffer holds one copy per frame slot: copy s starts at s * size.
struct BufferResource {
    TarnGpu::Buffer buffer;
    uint64_t size = 0;
    TarnGpu::BufferUsageFlags usage;
    TarnGpu::MemoryUsage memoryUsage = TarnGpu::MemoryUsage::Unknown;
    bool externalMemory = false;
    bool hostVisible = false;

    uint64_t frameSlotOffset(uint32_t slot) const noexcept { return hostVisible ? slot * size : 0; }
};

// GPU buffers for the scene's buffers. Data reaches device-local buffers
// through the renderer's pending uploads, host-visible ones by mapping.
class BufferStorage : public ResourceStorage<Buffer, BufferResource> {
public:
    explicit BufferStorage(Renderer& renderer);
    ~BufferStorage();

    void add(Buffer* buffer);
    // Keeps the GPU buffer when size, usage, memory usage and export are
    // unchanged (uploading the new data), replaces it otherwise.
    void update(Buffer* buffer);
    void remove(const Buffer* buffer);
    void releaseAll();

    // Host-visible buffers with a data generator, each once.
    const std::vector<Buffer*>& buffersWithGenerators() const noexcept { return m_withGenerators; }
    // Bumped whenever a GPU buffer is made, replaced or removed: meshes and
    // material bind groups look their buffers up again when it moved.
    uint64_t generation() const noexcept { return m_generation; }

private:
    void create(Buffer& buffer, BufferResource& resource);
    void release(BufferResource& resource);
    void writeData(const Buffer& buffer, BufferResource& resource, bool freshBuffer);
    void updateGeneratorList(Buffer* buffer, const BufferResource* resource);

    std::shared_ptr<spdlog::logger> m_logger;
    std::vector<Buffer*> m_withGenerators;
    uint64_t m_generation = 0;
};

} // namespace Aurel::Render

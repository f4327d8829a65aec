#pragma once

#include "Aurel/render/resource_deleter.h"
#include "Aurel/render/transient_buffer_pool.h"
#include "TarnGpu/command_recorder_options.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace Aurel::Render {

// Bytes waiting to be copied into a GPU buffer by the next frame's commands.
// They are copied into staging memory only when the commands are recorded,
// after the frame slot's fence was waited on, so that no staging memory the
// device may still read is overwritten.
struct PendingBufferUpload {
    TarnGpu::Handle<TarnGpu::Buffer_t> buffer;
    uint64_t offset = 0;
    std::vector<std::byte> data;
};

// The first contents of a texture: the texels of all copy regions one after
// another (region offsets count from the start of `data`), or none, in which
// case the texture only changes to the layout shaders read.
struct PendingTextureUpload {
    TarnGpu::Handle<TarnGpu::Texture_t> texture;
    TarnGpu::TextureSubresourceRange range;
    std::vector<std::byte> data;
    std::vector<TarnGpu::BufferTextureCopyRegion> regions;
};

// What one thread of the engine uses to create and give up GPU resources
// without locking the others.
struct RenderThreadContext {
    RenderThreadContext(TarnGpu::Device& device)
        : transientBuffers(device, deleter) {}

    ResourceDeleter deleter;
    TransientBufferPool transientBuffers;
    // The scheduled uploads are drained by the thread recording the frame,
    // which may run while a thread outside the engine schedules more.
    std::mutex uploadsLock;
    std::vector<PendingBufferUpload> bufferUploads;
    std::vector<PendingTextureUpload> textureUploads;
};

} // namespace Aurel::Render

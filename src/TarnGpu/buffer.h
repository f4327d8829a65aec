#pragma once

#include "TarnGpu/gpu_object.h"

namespace TarnGpu {

class Buffer : public GpuObject<Buffer_t> {
public:
    using GpuObject::GpuObject;

    // Mapping is reference counted: each map needs its unmap.
    void* map();
    void unmap();
    void invalidate();
    void flush();
    // A file descriptor for exportable buffers, -1 otherwise. The buffer keeps
    // ownership; importers duplicate it.
    int externalMemoryHandle() const;
};

} // namespace TarnGpu

/*
 * Declares the owning fence wrapper, whose calls tolerate an empty fence.
 */
#pragma once

#include "TarnGpu/gpu_object.h"

namespace TarnGpu {

class Fence : public GpuObject<Fence_t> {
public:
    using GpuObject::GpuObject;

    void wait();
    void reset();
    FenceStatus status();
    int externalFenceHandle() const;
};

} // namespace TarnGpu

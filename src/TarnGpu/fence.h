#pragma once

#include "TarnGpu/gpu_object.h"

namespace TarnGpu {

class Fence : public GpuObject<Fence_t> {
public:
    using GpuObject::GpuObject;

    // The driver's result; a fence whose device is gone gives DeviceLost.
    GpuResult wait();
    GpuResult reset();
    FenceStatus status();
    int externalFenceHandle() const;
};

} // namespace TarnGpu

/*
 * Gives GPU semaphores the move-only handle ownership of GpuObject.
 */
#pragma once

#include "TarnGpu/gpu_object.h"

namespace TarnGpu {

class GpuSemaphore : public GpuObject<GpuSemaphore_t> {
public:
    using GpuObject::GpuObject;
};

} // namespace TarnGpu

/*
 * Gives compute pipelines the move-only handle ownership of GpuObject.
 */
#pragma once

#include "TarnGpu/gpu_object.h"

namespace TarnGpu {

class ComputePipeline : public GpuObject<ComputePipeline_t> {
public:
    using GpuObject::GpuObject;
};

} // namespace TarnGpu

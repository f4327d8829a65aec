/*
 * A typed front-end object for a pipeline layout handle, inheriting GpuObject's constructors.
 */
#pragma once

#include "TarnGpu/gpu_object.h"

namespace TarnGpu {

class PipelineLayout : public GpuObject<PipelineLayout_t> {
public:
    using GpuObject::GpuObject;
};

} // namespace TarnGpu

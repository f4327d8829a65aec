/*
 * A typed front-end object for a graphics pipeline handle, inheriting GpuObject's constructors.
 */
#pragma once

#include "TarnGpu/gpu_object.h"

namespace TarnGpu {

class GraphicsPipeline : public GpuObject<GraphicsPipeline_t> {
public:
    using GpuObject::GpuObject;
};

} // namespace TarnGpu

/*
 * Names a command buffer by handle, adding no operations to GpuObject.
 */
#pragma once

#include "TarnGpu/gpu_object.h"

namespace TarnGpu {

class CommandBuffer : public GpuObject<CommandBuffer_t> {
public:
    using GpuObject::GpuObject;
};

} // namespace TarnGpu

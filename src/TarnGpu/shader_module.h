/*
 * Gives shader modules their own GpuObject type, with inherited constructors and no added
 * behaviour.
 */
#pragma once

#include "TarnGpu/gpu_object.h"

namespace TarnGpu {

class ShaderModule : public GpuObject<ShaderModule_t> {
public:
    using GpuObject::GpuObject;
};

} // namespace TarnGpu

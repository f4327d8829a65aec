/*
 * Gives surfaces their own GpuObject type, with inherited constructors and no added behaviour.
 */
#pragma once

#include "TarnGpu/gpu_object.h"

namespace TarnGpu {

class Surface : public GpuObject<Surface_t> {
public:
    using GpuObject::GpuObject;
};

} // namespace TarnGpu

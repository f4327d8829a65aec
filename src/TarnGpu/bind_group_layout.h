/*
 * Adds no operations to GpuObject, only a distinct type for layout handles.
 */
#pragma once

#include "TarnGpu/gpu_object.h"

namespace TarnGpu {

class BindGroupLayout : public GpuObject<BindGroupLayout_t> {
public:
    using GpuObject::GpuObject;
};

} // namespace TarnGpu

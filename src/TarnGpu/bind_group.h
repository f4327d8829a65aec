#pragma once

#include "TarnGpu/gpu_object.h"

namespace TarnGpu {

class BindGroup : public GpuObject<BindGroup_t> {
public:
    using GpuObject::GpuObject;

    // Rewrites one resource entry of the group.
    void update(const BindGroupEntry& entry);
};

} // namespace TarnGpu

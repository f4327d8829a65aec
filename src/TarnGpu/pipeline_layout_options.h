/*
 * Options naming the bind group layouts and push constant ranges that a pipeline layout is created
 * from.
 */
#pragma once

#include "TarnGpu/gpu_core.h"
#include "TarnGpu/handle.h"

#include <string>
#include <vector>

namespace TarnGpu {

struct PushConstantRange {
    // Vulkan wants offset and size in multiples of 4 bytes, and a size above 0.
    uint32_t offset = 0;
    uint32_t size = 0;
    ShaderStageFlags shaderStages;
};

struct PipelineLayoutOptions {
    std::string label;
    std::vector<Handle<BindGroupLayout_t>> bindGroupLayouts;
    std::vector<PushConstantRange> pushConstantRanges;
};

} // namespace TarnGpu

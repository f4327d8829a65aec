/*
 * Describes the shape of a bind group, before any resource is put in it, as a list of bindings.
 */
#pragma once

#include "TarnGpu/gpu_core.h"

#include <string>
#include <vector>

namespace TarnGpu {

struct ResourceBindingLayout {
    uint32_t binding = 0;
    // Above 1 the binding is an array, and BindGroupEntry::arrayElement picks an element from 0 to
    // count - 1.
    uint32_t count = 1;
    ResourceBindingType resourceType = ResourceBindingType::UniformBuffer;
    ShaderStageFlags shaderStages;
    ResourceBindingFlags flags;
};

struct BindGroupLayoutOptions {
    std::string label;
    std::vector<ResourceBindingLayout> bindings;
};

} // namespace TarnGpu

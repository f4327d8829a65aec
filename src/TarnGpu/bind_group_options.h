#pragma once

#include "TarnGpu/gpu_core.h"
#include "TarnGpu/handle.h"

#include <string>
#include <vector>

namespace TarnGpu {

// One resource of a bind group: which handles are read depends on the type.
struct BindGroupResource {
    ResourceBindingType type = ResourceBindingType::UniformBuffer;
    Handle<TextureView_t> textureView;
    Handle<Sampler_t> sampler;
    Handle<Buffer_t> buffer;
    uint64_t offset = 0;
    uint64_t size = ~uint64_t(0); // the whole buffer
};

struct BindGroupEntry {
    uint32_t binding = 0;
    BindGroupResource resource;
    uint32_t arrayElement = 0;
};

struct BindGroupOptions {
    std::string label;
    Handle<BindGroupLayout_t> layout;
    std::vector<BindGroupEntry> resources;
    uint32_t maxVariableArrayLength = 0;
};

} // namespace TarnGpu

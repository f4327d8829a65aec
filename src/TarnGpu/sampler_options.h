/*
 * Collects sampler parameters in one struct; the defaults give nearest filtering, repeat
 * addressing and no upper LOD limit.
 */
#pragma once

#include "TarnGpu/gpu_core.h"

#include <string>

namespace TarnGpu {

// Max LOD value that means "no clamp".
constexpr float kUnclampedLod = 2147483648.0f;

struct SamplerOptions {
    std::string label;
    FilterMode magFilter = FilterMode::Nearest;
    FilterMode minFilter = FilterMode::Nearest;
    MipmapFilterMode mipmapFilter = MipmapFilterMode::Nearest;
    AddressMode u = AddressMode::Repeat;
    AddressMode v = AddressMode::Repeat;
    AddressMode w = AddressMode::Repeat;
    float lodMinClamp = 0.0f;
    // Far above the last level of a real mip chain (a side of 16384 texels has 15 levels), so the
    // default cuts nothing off.
    float lodMaxClamp = kUnclampedLod;
    bool anisotropyEnabled = false;
    float maxAnisotropy = 1.0f;
    bool compareEnabled = false;
    CompareOperation compare = CompareOperation::Never;
    bool normalizedCoordinates = true;
};

} // namespace TarnGpu

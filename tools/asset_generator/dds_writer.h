// DDS files of half-float texels with their mip levels, in the DX10 layout
// that the engine's DDS reader takes.
#pragma once

#include "equirectangular_map.h"

#include <cstdint>
#include <vector>

namespace assetgen {

// DXGI format numbers.
enum class DdsFormat : uint32_t {
    R16G16B16A16Float = 10,
    R16G16Float = 34,
};

// IEEE half of a float, rounded to nearest even; beyond the largest half it
// gives infinity, NaN stays NaN.
uint16_t toHalf(float value);

// A 2D texture of `levels` (level k measuring max(1, width >> k) ×
// max(1, height >> k) of level 0), each level's leading channels taken for the
// format's. Nothing when the levels do not fit that chain or carry too few channels.
std::vector<unsigned char> encodeDds(DdsFormat format, const std::vector<FloatImage>& levels);

} // namespace assetgen

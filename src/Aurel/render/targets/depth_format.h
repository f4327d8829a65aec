#pragma once

#include "Aurel/core/function_ref.h"
#include "TarnGpu/gpu_core.h"

#include <array>

namespace TarnGpu {
class Adapter;
}

namespace Aurel::Render {

// Depth formats in the order the scene pass prefers them: a float depth
// first, where reversed depth keeps its precision all the way to the far
// plane, then the fixed-point ones.
inline constexpr std::array kDepthFormatPreference{
    TarnGpu::Format::D32_SFLOAT, TarnGpu::Format::D32_SFLOAT_S8_UINT, TarnGpu::Format::D24_UNORM_S8_UINT,
    TarnGpu::Format::D16_UNORM};

// The first format of the preference that `supported` accepts; UNDEFINED
// when there is none.
TarnGpu::Format chooseDepthFormat(FunctionRef<bool(TarnGpu::Format)> supported);
// The first the adapter can use as a depth attachment.
TarnGpu::Format chooseDepthFormat(const TarnGpu::Adapter& adapter);

} // namespace Aurel::Render

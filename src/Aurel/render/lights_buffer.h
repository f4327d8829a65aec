#pragma once

#include "Aurel/scene/light.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace Aurel::Render {

// What the scene shaders read of the lights: up to eight light records, then
// the number of records as a 32-bit integer.
inline constexpr uint32_t kMaxLights = 8;
inline constexpr uint32_t kLightCountOffset = kMaxLights * sizeof(Light::GpuRecord); // 640
inline constexpr uint32_t kLightsBufferSize = kLightCountOffset + 16;                // 656

using LightsBufferBytes = std::array<std::byte, kLightsBufferSize>;

// The first eight records, in order; lights beyond eight are left out and not
// counted. Every byte not written is zero.
void packLightsBuffer(std::span<const Light::GpuRecord> lights, LightsBufferBytes& bytes) noexcept;

} // namespace Aurel::Render

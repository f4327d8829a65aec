#pragma once

#include "Aurel/render/camera_data.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Aurel::Render {

// What the scene shaders read of the cameras: one block per view index, each
// the seven matrices of its record (view, inverse view, projection, inverse
// projection, view projection, inverse view projection, viewport), 64 bytes
// each, column-major.
inline constexpr uint32_t kCameraBlockSize = 7 * 64;
inline constexpr uint32_t kCameraBufferSize = kStereoViewCount * kCameraBlockSize; // 896

using CameraBufferBytes = std::array<std::byte, kCameraBufferSize>;

// View 0 at byte 0, view 1 at byte 448.
void packCameraBuffer(const StereoCameraData& views, CameraBufferBytes& bytes) noexcept;

} // namespace Aurel::Render

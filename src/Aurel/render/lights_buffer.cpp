/*
 * Lays out light records and their count as the bytes of the lights buffer.
 */
#include "Aurel/render/lights_buffer.h"

#include <algorithm>
#include <cstring>

namespace Aurel::Render {

void packLightsBuffer(std::span<const Light::GpuRecord> lights, LightsBufferBytes& bytes) noexcept {
    bytes.fill(std::byte{0});
    // Eleven lights give a count of 8, so the copy ends at byte 640, where the count goes.
    const auto count = static_cast<int32_t>(std::min<std::size_t>(lights.size(), kMaxLights));
    if (count > 0)
        std::memcpy(bytes.data(), lights.data(), std::size_t(count) * sizeof(Light::GpuRecord));
    std::memcpy(bytes.data() + kLightCountOffset, &count, sizeof(count));
}

} // namespace Aurel::Render

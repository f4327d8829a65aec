#pragma once

// Test-only: encodes RGBA8 pixels as PNG or JPEG in memory.
#include <cstdint>
#include <vector>

namespace aurel_test {

std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint8_t>& rgba);
std::vector<uint8_t> encodeJpeg(int width, int height, const std::vector<uint8_t>& rgba);

} // namespace aurel_test

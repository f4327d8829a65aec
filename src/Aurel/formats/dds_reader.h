#pragma once

#include "Aurel/formats/texture_image.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace Aurel {

// Limits of what a DDS file may declare, taken from what GPUs accept for
// sampled images; anything larger is treated as a broken file.
constexpr uint32_t kMaxDdsDimension = 16384;
constexpr uint32_t kMaxDdsDepth = 2048;
constexpr uint32_t kMaxDdsArrayLayers = 2048;

// Parses a DDS file held in memory: the legacy header, and the DX10 extension
// header when the pixel format says "DX10". Reads BC1-BC7 and the common
// uncompressed 8-, 16- and 32-bit RGBA/BGRA layouts, 2D textures, texture
// arrays, cube maps (also arrays of them) and volume textures, with every mip
// level. Every size is computed in 64 bits with overflow checks and compared
// with the file's length before anything is copied, so a broken file can never
// be read past its end. On failure gives nothing and, when `error` is given,
// stores why there.
std::optional<TextureImage> readDds(std::span<const uint8_t> file, std::string* error = nullptr);

} // namespace Aurel

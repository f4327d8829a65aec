#pragma once

#include "Aurel/formats/texture_image.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace Aurel {

// Decodes an image file held in memory (PNG, JPEG, BMP, TGA, GIF, PSD, HDR,
// PNM) into 8-bit RGBA texels, one level, one layer, format R8G8B8A8_UNORM.
// On failure gives nothing and, when `error` is given, stores the decoder's
// reason there.
std::optional<TextureImage> decodeImage(std::span<const uint8_t> file, std::string* error = nullptr);

} // namespace Aurel

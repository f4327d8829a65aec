// Windows .ico container with one 32-bit image per size.
#pragma once

#include "image.h"

#include <vector>

namespace assetgen {

// Every image is stored as an uncompressed 32-bit BGRA bitmap with its mask:
// the form every icon reader accepts, including the 256-pixel entry.
std::vector<unsigned char> encodeIco(const std::vector<Image>& images);

} // namespace assetgen

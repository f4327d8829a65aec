#pragma once

#include "TarnGpu/gpu_core.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Aurel {

// Texels of a texture as read from a file, ready for upload: all layers one
// after the other, within a layer all mip levels from the largest down, level
// k measuring max(1, width >> k) × max(1, height >> k) × max(1, depth >> k)
// texels (in 4 × 4 blocks for compressed formats). A cube map counts its six
// faces as array layers (+x, -x, +y, -y, +z, -z).
struct TextureImage {
    TarnGpu::Format format = TarnGpu::Format::UNDEFINED;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    uint32_t mipLevels = 1;
    uint32_t arrayLayers = 1;
    bool cubeMap = false;
    std::vector<uint8_t> data;
};

// Reads the image file at `path` for a texture. A path ending in ".dds" is read
// as a DDS file with all its faces, levels and layers and keeps the file's
// format. Any other file is decoded into 8-bit RGBA texels; those take
// `textureFormat` when the texture already has one (so a texture meant to be
// sRGB stays sRGB), else R8G8B8A8_UNORM. Failures are logged on the "texture"
// logger and give nothing.
std::optional<TextureImage> loadTextureImage(const std::string& path,
                                             TarnGpu::Format textureFormat = TarnGpu::Format::UNDEFINED);

} // namespace Aurel

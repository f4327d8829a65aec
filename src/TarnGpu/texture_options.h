/*
 * Plain parameter structs for creating textures and views, and the layout struct that a texture
 * query returns. The defaults describe a one-texel 2D colour texture in GPU-only memory.
 */
#pragma once

#include "TarnGpu/gpu_core.h"

#include <string>
#include <vector>

namespace TarnGpu {

struct TextureOptions {
    std::string label;
    TextureType type = TextureType::TextureType2D;
    Format format = Format::R8G8B8A8_UNORM;
    Extent3D extent = {1, 1, 1};
    uint32_t mipLevels = 1;
    uint32_t arrayLayers = 1;
    SampleCountFlagBits samples = SampleCountFlagBits::Samples1Bit;
    TextureTiling tiling = TextureTiling::Optimal;
    TextureUsageFlags usage;
    MemoryUsage memoryUsage = MemoryUsage::GpuOnly;
    SharingMode sharingMode = SharingMode::Exclusive;
    std::vector<uint32_t> queueTypeIndices;
    TextureLayout initialLayout = TextureLayout::Undefined;
    ExternalMemoryHandleTypeFlags externalMemoryHandleType;
};

struct TextureViewOptions {
    std::string label;
    ViewType viewType = ViewType::ViewType2D;
    Format format = Format::UNDEFINED; // undefined: the texture's format
    TextureSubresourceRange range;
};

// Byte positions as in Vulkan's linear layout: with offset 256 and rowPitch 1024, texel (3, 2) of
// a four-byte format starts at 256 + 2 * 1024 + 3 * 4 = 2316.
struct SubresourceLayout {
    uint64_t offset = 0;
    uint64_t size = 0;
    uint64_t rowPitch = 0;
    uint64_t arrayPitch = 0;
    uint64_t depthPitch = 0;
};

} // namespace TarnGpu

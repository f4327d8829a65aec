/*
 * Describes a buffer to create: its size, its uses, and how its memory is placed and shared.
 */
#pragma once

#include "TarnGpu/gpu_core.h"

#include <string>
#include <vector>

namespace TarnGpu {

struct BufferOptions {
    std::string label;
    uint64_t size = 0;
    BufferUsageFlags usage;
    MemoryUsage memoryUsage = MemoryUsage::Unknown;
    SharingMode sharingMode = SharingMode::Exclusive;
    // Vulkan reads these only for concurrent sharing.
    std::vector<uint32_t> queueTypeIndices;
    ExternalMemoryHandleTypeFlags externalMemoryHandleType;
};

} // namespace TarnGpu

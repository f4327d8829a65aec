#pragma once

#include "TarnGpu/gpu_object.h"
#include "TarnGpu/texture.h"

#include <vector>

namespace TarnGpu {

class Swapchain : public GpuObject<Swapchain_t> {
public:
    using GpuObject::GpuObject;

    // The images as textures owned by the swapchain: deleting them does
    // nothing; they go with the swapchain. Each call makes new wrappers.
    std::vector<Texture> getTextures();
    PresentResult getNextImageIndex(uint32_t& imageIndex, const Handle<GpuSemaphore_t>& semaphore = {});
};

} // namespace TarnGpu

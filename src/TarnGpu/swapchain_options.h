/*
 * Collects swapchain creation parameters in one struct whose defaults ask for an opaque BGRA8
 * colour target presented in FIFO order.
 */
#pragma once

#include "TarnGpu/gpu_core.h"
#include "TarnGpu/handle.h"

#include <string>
#include <vector>

namespace TarnGpu {

struct SwapchainOptions {
    std::string label;
    Handle<Surface_t> surface;
    Format format = Format::B8G8R8A8_UNORM;
    ColorSpace colorSpace = ColorSpace::SRgbNonlinear;
    // A lower bound in Vulkan terms: the driver may make more images, so size per-image arrays
    // from getTextures().
    uint32_t minImageCount = 3;
    Extent2D imageExtent;
    uint32_t imageLayers = 1;
    TextureUsageFlags imageUsageFlags = TextureUsageFlagBits::ColorAttachmentBit;
    SharingMode imageSharingMode = SharingMode::Exclusive;
    // As in Vulkan, this list matters only for concurrent sharing; the exclusive default needs no
    // entries.
    std::vector<uint32_t> queueTypeIndices;
    SurfaceTransformFlagBits transform = SurfaceTransformFlagBits::IdentityBit;
    CompositeAlphaFlagBits compositeAlpha = CompositeAlphaFlagBits::OpaqueBit;
    PresentMode presentMode = PresentMode::Fifo;
    bool clipped = true;
    Handle<Swapchain_t> oldSwapchain;
};

} // namespace TarnGpu

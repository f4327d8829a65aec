/*
 * Wraps a texture handle and reaches the backend through the resource manager; the default
 * arguments cover the colour aspect of the first mip level and layer.
 */
#pragma once

#include "TarnGpu/gpu_object.h"
#include "TarnGpu/texture_view.h"

namespace TarnGpu {

class Texture : public GpuObject<Texture_t> {
public:
    using GpuObject::GpuObject;

    TextureView createView(const TextureViewOptions& options = {}) const;
    void* map();
    void unmap();
    SubresourceLayout getSubresourceLayout(TextureAspectFlagBits aspect = TextureAspectFlagBits::ColorBit,
                                           uint32_t mipLevel = 0, uint32_t arrayLayer = 0) const;
    int externalMemoryHandle() const;
};

} // namespace TarnGpu

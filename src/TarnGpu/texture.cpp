/*
 * Implements texture operations by looking up the backend texture on each call and forwarding to
 * it; a failed lookup yields a neutral value instead of a dereferenced null.
 */
#include "TarnGpu/texture.h"

#include "TarnGpu/graphics_api.h"

namespace TarnGpu {

TextureView Texture::createView(const TextureViewOptions& options) const {
    // Views are made by the resource manager, not the backend texture, so this path tests for the
    // manager and passes m_handle on unchecked.
    if (!resourceManager())
        return {};
    return TextureView(m_api, m_device, resourceManager()->createTextureView(m_device, m_handle, options));
}

void* Texture::map() {
    ApiTexture* texture = backend("Texture::map");
    return texture ? texture->map() : nullptr;
}

void Texture::unmap() {
    if (ApiTexture* texture = backend("Texture::unmap"))
        texture->unmap();
}

SubresourceLayout Texture::getSubresourceLayout(TextureAspectFlagBits aspect, uint32_t mipLevel,
                                                uint32_t arrayLayer) const {
    ApiTexture* texture = backend("Texture::getSubresourceLayout");
    return texture ? texture->getSubresourceLayout(aspect, mipLevel, arrayLayer) : SubresourceLayout{};
}

int Texture::externalMemoryHandle() const {
    ApiTexture* texture = backend("Texture::externalMemoryHandle");
    return texture ? texture->externalMemoryHandle() : -1;
}

} // namespace TarnGpu

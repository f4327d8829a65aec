/*
 * Carries out texture calls by finding the backend texture from the handle and passing the call
 * on. Without a texture, the mapping, layout and external handle calls fall back to null, zeros
 * and -1, while view creation needs just the manager and wraps the handle it returns.
 */
#include "TarnGpu/texture.h"

#include "TarnGpu/graphics_api.h"

namespace TarnGpu {

TextureView Texture::createView(const TextureViewOptions& options) const {
    if (!resourceManager())
        return {};
    return TextureView(m_api, m_device, resourceManager()->createTextureView(m_device, m_handle, options));
}

void* Texture::map() {
    ApiTexture* texture = resourceManager() ? resourceManager()->getTexture(m_handle) : nullptr;
    return texture ? texture->map() : nullptr;
}

void Texture::unmap() {
    if (ApiTexture* texture = resourceManager() ? resourceManager()->getTexture(m_handle) : nullptr)
        texture->unmap();
}

// The fallback layout has a size and pitches of 0, so check it before stepping through mapped
// memory with them.
SubresourceLayout Texture::getSubresourceLayout(TextureAspectFlagBits aspect, uint32_t mipLevel,
                                                uint32_t arrayLayer) const {
    ApiTexture* texture = resourceManager() ? resourceManager()->getTexture(m_handle) : nullptr;
    return texture ? texture->getSubresourceLayout(aspect, mipLevel, arrayLayer) : SubresourceLayout{};
}

int Texture::externalMemoryHandle() const {
    ApiTexture* texture = resourceManager() ? resourceManager()->getTexture(m_handle) : nullptr;
    return texture ? texture->externalMemoryHandle() : -1;
}

} // namespace TarnGpu

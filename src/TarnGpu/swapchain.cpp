/*
 * Forwards swapchain calls to the object that backend() looks up, answering with an empty list or
 * DeviceLost when the lookup gives null.
 */
#include "TarnGpu/swapchain.h"

#include "TarnGpu/graphics_api.h"

namespace TarnGpu {

std::vector<Texture> Swapchain::getTextures() {
    ApiSwapchain* swapchain = backend("Swapchain::getTextures");
    if (!swapchain)
        return {};
    std::vector<Texture> textures;
    for (const auto& handle : swapchain->getTextures())
        textures.emplace_back(m_api, m_device, handle);
    return textures;
}

PresentResult Swapchain::getNextImageIndex(uint32_t& imageIndex, const Handle<GpuSemaphore_t>& semaphore) {
    ApiSwapchain* swapchain = backend("Swapchain::getNextImageIndex");
    // On the DeviceLost fallback imageIndex is left unwritten, so callers must check the result
    // before using it.
    return swapchain ? swapchain->getNextImageIndex(imageIndex, semaphore) : PresentResult::DeviceLost;
}

} // namespace TarnGpu

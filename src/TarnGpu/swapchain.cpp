/*
 * Turns a swapchain handle into texture wrappers and image indices by asking the backend object
 * found through the resource manager. Both calls repeat that lookup and show a failed one in their
 * result.
 */
#include "TarnGpu/swapchain.h"

#include "TarnGpu/graphics_api.h"

namespace TarnGpu {

std::vector<Texture> Swapchain::getTextures() {
    ApiSwapchain* swapchain = resourceManager() ? resourceManager()->getSwapchain(m_handle) : nullptr;
    if (!swapchain)
        return {};
    std::vector<Texture> textures;
    // Wrappers keep the order of the backend's handles, so index 2 here is the backend's third
    // texture.
    for (const auto& handle : swapchain->getTextures())
        textures.emplace_back(m_api, m_device, handle);
    return textures;
}

PresentResult Swapchain::getNextImageIndex(uint32_t& imageIndex, const Handle<GpuSemaphore_t>& semaphore) {
    ApiSwapchain* swapchain = resourceManager() ? resourceManager()->getSwapchain(m_handle) : nullptr;
    return swapchain ? swapchain->getNextImageIndex(imageIndex, semaphore) : PresentResult::DeviceLost;
}

} // namespace TarnGpu

/*
 * Owns the swapchain targets and signals their creation, rebuilding and removal. A target is
 * looked up by its surface handle with a linear search, and rebuilding goes through the sequence
 * shared with offscreen targets. Pointers handed out stay valid until the target is removed, since
 * the list stores unique pointers.
 */
#include "Aurel/render/targets/swapchain_manager.h"

#include "Aurel/render/targets/swapchain_render_target.h"
#include "TarnFoundation/logging.h"
#include "TarnGpu/device.h"

#include <spdlog/spdlog.h>
#include <stdexcept>

namespace Aurel {

SwapchainManager::SwapchainManager(TarnGpu::Device& device, const TarnGpu::Adapter& adapter)
    : m_device(&device)
    , m_adapter(adapter)
    , m_logger(TarnFoundation::createLogger("swapchain manager", spdlog::level::debug)) {}

// Goes through removeSwapchain so that listeners are told about each target before it is
// destroyed.
SwapchainManager::~SwapchainManager() {
    while (!m_targets.empty())
        removeSwapchain(m_targets.back()->surface());
}

SwapchainRenderTarget* SwapchainManager::createSwapchain(const TarnGpu::Handle<TarnGpu::Surface_t>& surface,
                                                         uint32_t width, uint32_t height, float scaleFactor,
                                                         uint32_t layers) {
    // A generation of 0 marks a handle that refers to no surface.
    if (surface.generation() == 0) {
        m_logger->critical("Failed to create platform vulkan surface! Aborting");
        throw std::runtime_error("Failed to create platform vulkan surface!");
    }
    auto target = std::make_unique<SwapchainRenderTarget>(*m_device, m_adapter, surface);
    // Runs before the target joins the list: when it throws, the list is unchanged and no signal
    // has been sent.
    target->create(width, height, scaleFactor, layers);
    m_targets.push_back(std::move(target));
    targetChanged.emit(m_targets.back().get());
    return m_targets.back().get();
}

void SwapchainManager::removeSwapchain(const TarnGpu::Handle<TarnGpu::Surface_t>& surface) {
    for (auto it = m_targets.begin(); it != m_targets.end(); ++it) {
        if ((*it)->surface() == surface) {
            // Emitted before the release, so listeners can still reach the images and drop what
            // they made from them.
            targetAboutToChange.emit(it->get());
            (*it)->release();
            m_targets.erase(it);
            // Leaves at once, because the erase has invalidated the iterator and may have
            // destroyed the handle that the argument refers to.
            return;
        }
    }
}

bool SwapchainManager::recreateSwapchain(SwapchainRenderTarget& target, uint32_t width, uint32_t height,
                                         float scaleFactor, uint32_t layers) {
    return recreateRenderTarget(*m_device, target, width, height, scaleFactor, layers, targetAboutToChange,
                                targetChanged);
}

SwapchainRenderTarget* SwapchainManager::find(const TarnGpu::Handle<TarnGpu::Surface_t>& surface) const {
    for (const auto& target : m_targets)
        if (target->surface() == surface)
            return target.get();
    return nullptr;
}

} // namespace Aurel

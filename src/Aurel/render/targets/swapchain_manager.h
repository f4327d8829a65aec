#pragma once

#include "TarnBindings/signal.h"
#include "TarnGpu/adapter.h"
#include "TarnGpu/handle.h"

#include <memory>
#include <vector>

namespace spdlog {
class logger;
}

namespace TarnGpu {
class Device;
}

namespace Aurel {

class RenderTarget;
class SwapchainRenderTarget;

// The swapchain targets of a renderer, one per surface of the algorithm's
// render-target list, in the order they were made.
class SwapchainManager {
public:
    // `device` must outlive the manager.
    SwapchainManager(TarnGpu::Device& device, const TarnGpu::Adapter& adapter);
    ~SwapchainManager();
    SwapchainManager(const SwapchainManager&) = delete;
    SwapchainManager& operator=(const SwapchainManager&) = delete;

    // Throws std::runtime_error (after a critical log line) for an invalid
    // surface and when the swapchain cannot be made.
    SwapchainRenderTarget* createSwapchain(const TarnGpu::Handle<TarnGpu::Surface_t>& surface, uint32_t width,
                                           uint32_t height, float scaleFactor, uint32_t layers);
    // Announces, releases and deletes the target of `surface`, if any.
    void removeSwapchain(const TarnGpu::Handle<TarnGpu::Surface_t>& surface);
    // Rebuilds for a new size; skipped (false) when width or height is 0.
    bool recreateSwapchain(SwapchainRenderTarget& target, uint32_t width, uint32_t height, float scaleFactor,
                           uint32_t layers);

    SwapchainRenderTarget* find(const TarnGpu::Handle<TarnGpu::Surface_t>& surface) const;
    const std::vector<std::unique_ptr<SwapchainRenderTarget>>& targets() const noexcept { return m_targets; }

    // Before a target is re-created or removed; after one was created or re-created.
    TarnBindings::Signal<RenderTarget*> targetAboutToChange;
    TarnBindings::Signal<RenderTarget*> targetChanged;

private:
    TarnGpu::Device* m_device;
    TarnGpu::Adapter m_adapter;
    std::shared_ptr<spdlog::logger> m_logger;
    std::vector<std::unique_ptr<SwapchainRenderTarget>> m_targets;
};

} // namespace Aurel

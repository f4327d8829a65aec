#pragma once

#include "Aurel/render/targets/render_target.h"
#include "TarnGpu/adapter.h"
#include "TarnGpu/gpu_semaphore.h"
#include "TarnGpu/swapchain.h"
#include "TarnGpu/texture.h"
#include "TarnGpu/texture_view.h"

#include <array>
#include <memory>
#include <vector>

namespace spdlog {
class logger;
}

namespace TarnGpu {
class Device;
}

namespace Aurel {

// The swapchain of one window surface, with a view per image and a semaphore
// per frame slot that the image acquisition signals.
class SwapchainRenderTarget final : public RenderTarget {
public:
    static constexpr uint32_t kFrameSlots = 2;

    // Picks the present mode from those the surface supports.
    using PresentModeSelector = TarnGpu::PresentMode (*)(const std::vector<TarnGpu::PresentMode>& supported);
    // Mailbox if supported, else immediate if supported, else FIFO.
    static TarnGpu::PresentMode
    defaultPresentModeSelector(const std::vector<TarnGpu::PresentMode>& supported);
    // Process-wide; null restores the default.
    static void setPresentModeSelector(PresentModeSelector selector);
    // The selector's choice, except that a layered (stereo) swapchain never
    // presents in mailbox mode: it falls back to FIFO.
    static TarnGpu::PresentMode choosePresentMode(const std::vector<TarnGpu::PresentMode>& supported,
                                                  uint32_t layers);

    // `device` must outlive the target; `adapter` is the device's adapter.
    SwapchainRenderTarget(TarnGpu::Device& device, const TarnGpu::Adapter& adapter,
                          const TarnGpu::Handle<TarnGpu::Surface_t>& surface);
    ~SwapchainRenderTarget() override;

    void release() override;
    // Throws std::runtime_error (after a critical log line) when the surface
    // cannot have `layers` array layers or the swapchain cannot be made; the
    // target is then empty.
    void create(uint32_t width, uint32_t height, float scaleFactor, uint32_t layers) override;
    TarnGpu::Format colorFormat() const override { return m_format; }
    uint32_t imageCount() const override { return uint32_t(m_textures.size()); }
    TarnGpu::Handle<TarnGpu::TextureView_t> textureView(uint32_t index) const override;
    TarnGpu::Handle<TarnGpu::Texture_t> texture(uint32_t index) const override;

    // Waits for the device to go idle (frames in flight may still use the old
    // images), then rebuilds for the new size. A width or height of 0 (a
    // minimised window) re-creates nothing: the target keeps its swapchain.
    // Returns whether it was re-created.
    bool recreate(uint32_t width, uint32_t height, float scaleFactor, uint32_t layers);

    const TarnGpu::Handle<TarnGpu::Surface_t>& surface() const noexcept { return m_surface; }
    TarnGpu::Swapchain& swapchain() noexcept { return m_swapchain; }
    TarnGpu::PresentMode presentMode() const noexcept { return m_presentMode; }
    TarnGpu::Handle<TarnGpu::GpuSemaphore_t> imageAvailable(uint32_t slot) const {
        return m_imageAvailable[slot % kFrameSlots].handle();
    }
    // What the frame drawing into image `index` signals and its present waits
    // for: one per image, since a frame slot comes round again before the
    // presentation of its last image is known to have waited.
    TarnGpu::Handle<TarnGpu::GpuSemaphore_t> renderComplete(uint32_t index) const {
        return index < m_renderComplete.size() ? m_renderComplete[index].handle()
                                               : TarnGpu::Handle<TarnGpu::GpuSemaphore_t>{};
    }
    uint32_t currentImageIndex() const noexcept { return m_currentImageIndex; }
    void setCurrentImageIndex(uint32_t index) noexcept { m_currentImageIndex = index; }
    bool lastPresentSucceeded() const noexcept { return m_lastPresentSucceeded; }
    void setLastPresentSucceeded(bool succeeded) noexcept { m_lastPresentSucceeded = succeeded; }
    // Whether the current image was acquired for this frame: only then may a
    // frame draw into it.
    bool imageAcquired() const noexcept { return m_imageAcquired; }
    void setImageAcquired(bool acquired) noexcept { m_imageAcquired = acquired; }
    // The size the swapchain was last asked for. The images have the
    // surface's size, which can differ (a fractional scale rounds the other
    // way): a window is followed by comparing its size with this one.
    uint32_t requestedWidth() const noexcept { return m_requestedWidth; }
    uint32_t requestedHeight() const noexcept { return m_requestedHeight; }

private:
    TarnGpu::Device* m_device;
    TarnGpu::Adapter m_adapter;
    TarnGpu::Handle<TarnGpu::Surface_t> m_surface;
    std::shared_ptr<spdlog::logger> m_logger;
    TarnGpu::Swapchain m_swapchain;
    TarnGpu::Format m_format = TarnGpu::Format::UNDEFINED;
    TarnGpu::PresentMode m_presentMode = TarnGpu::PresentMode::Fifo;
    std::vector<TarnGpu::Texture> m_textures;
    std::vector<TarnGpu::TextureView> m_views;
    std::array<TarnGpu::GpuSemaphore, kFrameSlots> m_imageAvailable;
    std::vector<TarnGpu::GpuSemaphore> m_renderComplete;
    uint32_t m_currentImageIndex = 0;
    bool m_lastPresentSucceeded = false;
    bool m_imageAcquired = false;
    uint32_t m_requestedWidth = 0;
    uint32_t m_requestedHeight = 0;
};

} // namespace Aurel

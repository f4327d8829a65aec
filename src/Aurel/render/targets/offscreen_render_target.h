#pragma once

#include "Aurel/render/targets/render_target.h"
#include "TarnGpu/texture.h"
#include "TarnGpu/texture_view.h"

#include <memory>

namespace spdlog {
class logger;
}

namespace TarnGpu {
class Device;
}

namespace Aurel {

class WindowExtentWatcher;

// One colour image of the engine's own (with its view) to render into, for
// rendering without a window and for reading frames back.
class OffscreenRenderTarget final : public RenderTarget {
public:
    // `device` must outlive the target.
    explicit OffscreenRenderTarget(TarnGpu::Device& device);
    ~OffscreenRenderTarget() override;

    void release() override;
    void create(uint32_t width, uint32_t height, float scaleFactor, uint32_t layers) override;
    TarnGpu::Format colorFormat() const override { return TarnGpu::Format::R8G8B8A8_UNORM; }
    uint32_t imageCount() const override { return 1; }
    // There is one image: the index is ignored.
    TarnGpu::Handle<TarnGpu::TextureView_t> textureView(uint32_t) const override { return m_view.handle(); }
    TarnGpu::Handle<TarnGpu::Texture_t> texture(uint32_t) const override { return m_texture.handle(); }

    // Follows the size of `watcher`: a changed size is logged and the images
    // are re-created for it, with the watcher's scale factor and the target's
    // layers. Returns whether they were re-created.
    bool followExtent(const WindowExtentWatcher& watcher);
    // Waits for the device to go idle (a frame in flight may still use the
    // old images), then rebuilds for the new size. A width or height of 0 (a
    // minimised window) re-creates nothing: the target keeps its images.
    bool recreate(uint32_t width, uint32_t height, float scaleFactor);

private:
    TarnGpu::Device* m_device;
    std::shared_ptr<spdlog::logger> m_logger;
    TarnGpu::Texture m_texture;
    TarnGpu::TextureView m_view;
};

} // namespace Aurel

#pragma once

#include "TarnBindings/signal.h"
#include "TarnGpu/gpu_core.h"
#include "TarnGpu/handle.h"

#include <cstdint>

namespace TarnGpu {
class Device;
}

namespace Aurel {

// Something a render algorithm renders into: the images of a swapchain or an
// offscreen image. It records the size it was built for, so that the frame
// loop can tell when its window changed.
class RenderTarget {
public:
    // How the presentation engine rotates the images; the projection
    // compensates for it.
    enum Rotation : uint32_t { None = 0, Rotate90 = 1, Rotate180 = 2, Rotate270 = 3 };

    virtual ~RenderTarget();

    // Destroys the images, their views (and a swapchain).
    virtual void release() = 0;
    // Builds the images for a size.
    virtual void create(uint32_t width, uint32_t height, float scaleFactor, uint32_t layers) = 0;
    virtual TarnGpu::Format colorFormat() const = 0;
    virtual uint32_t imageCount() const = 0;
    virtual TarnGpu::Handle<TarnGpu::TextureView_t> textureView(uint32_t index) const = 0;
    virtual TarnGpu::Handle<TarnGpu::Texture_t> texture(uint32_t index) const = 0;

    uint32_t width() const noexcept { return m_width; }
    uint32_t height() const noexcept { return m_height; }
    float scaleFactor() const noexcept { return m_scaleFactor; }
    uint32_t layers() const noexcept { return m_layers; }
    Rotation rotation() const noexcept { return m_rotation; }
    // Position of the target's entry in the algorithm's render-target list.
    uint32_t index() const noexcept { return m_index; }
    void setIndex(uint32_t index) noexcept { m_index = index; }

protected:
    RenderTarget() = default;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    float m_scaleFactor = 1.0f;
    uint32_t m_layers = 1;
    Rotation m_rotation = None;
    uint32_t m_index = 0;
};

// Rebuilds `target` for a new size, announced before and after, once the
// device is idle (frames in flight may still use the old images). A width or
// height of 0 (a minimised window) re-creates nothing: returns false.
bool recreateRenderTarget(TarnGpu::Device& device, RenderTarget& target, uint32_t width, uint32_t height,
                          float scaleFactor, uint32_t layers,
                          TarnBindings::Signal<RenderTarget*>& aboutToChange,
                          TarnBindings::Signal<RenderTarget*>& changed);

} // namespace Aurel

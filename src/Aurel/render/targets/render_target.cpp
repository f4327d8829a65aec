/*
 * Holds the rebuild sequence shared by the managers of swapchain and offscreen targets.
 */
#include "Aurel/render/targets/render_target.h"

#include "TarnGpu/device.h"

namespace Aurel {

RenderTarget::~RenderTarget() = default;

bool recreateRenderTarget(TarnGpu::Device& device, RenderTarget& target, uint32_t width, uint32_t height,
                          float scaleFactor, uint32_t layers,
                          TarnBindings::Signal<RenderTarget*>& aboutToChange,
                          TarnBindings::Signal<RenderTarget*>& changed) {
    if (width == 0 || height == 0)
        return false;
    device.waitUntilIdle();
    // Listeners hear of the change while the old images still exist, and the second signal comes
    // only once the new ones are in place.
    aboutToChange.emit(&target);
    target.release();
    target.create(width, height, scaleFactor, layers);
    changed.emit(&target);
    return true;
}

} // namespace Aurel

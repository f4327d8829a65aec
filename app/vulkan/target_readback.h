#pragma once

#include "TarnGpu/gpu_core.h"

#include <QImage>
#include <QString>
#include <cstdint>

namespace TarnGpu {
class Device;
}
namespace Aurel {
class RenderTarget;
}

namespace all {

// Layer `layer` of `target`'s image (8-bit RGBA, `width` x `height`) read
// back after the device has gone idle. `layout` is the layout the last frame
// left the image in; the image is left in it again. A null image, with the
// reason in `error`, when the copy could not be made.
QImage readRenderTarget(TarnGpu::Device& device, const Aurel::RenderTarget& target, uint32_t width,
                        uint32_t height, TarnGpu::TextureLayout layout, QString* error, uint32_t layer = 0);

} // namespace all

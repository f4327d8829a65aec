#include "Aurel/render/targets/offscreen_render_target.h"

#include "Aurel/render/targets/window_extent_watcher.h"
#include "TarnFoundation/logging.h"
#include "TarnGpu/device.h"

#include <spdlog/spdlog.h>

namespace Aurel {

OffscreenRenderTarget::OffscreenRenderTarget(TarnGpu::Device& device)
    : m_device(&device)
    , m_logger(TarnFoundation::createLogger("offscreen_render_target", spdlog::level::debug)) {}

OffscreenRenderTarget::~OffscreenRenderTarget() {
    release();
}

void OffscreenRenderTarget::release() {
    // The view before the image it looks at.
    m_view = {};
    m_texture = {};
}

void OffscreenRenderTarget::create(uint32_t width, uint32_t height, float scaleFactor, uint32_t layers) {
    release();
    // The recorded extent is the one asked for, so that a target made at a
    // zero size does not count as changed while its window stays minimised;
    // the image itself needs at least one pixel each way.
    m_width = width;
    m_height = height;
    m_scaleFactor = scaleFactor;
    m_layers = layers;
    m_texture = m_device->createTexture({
        .label = "offscreen render target",
        .type = TarnGpu::TextureType::TextureType2D,
        .format = colorFormat(),
        .extent = {width ? width : 1, height ? height : 1, 1},
        .mipLevels = 1,
        .arrayLayers = layers,
        .samples = TarnGpu::SampleCountFlagBits::Samples1Bit,
        .usage = TarnGpu::TextureUsageFlagBits::ColorAttachmentBit |
                 TarnGpu::TextureUsageFlagBits::SampledBit | TarnGpu::TextureUsageFlagBits::TransferSrcBit,
        .memoryUsage = TarnGpu::MemoryUsage::GpuOnly,
    });
    // A failed image was logged by the GPU layer; the target stays empty.
    if (!m_texture.isValid())
        return;
    m_view = m_texture.createView({
        .label = "offscreen render target view",
        .viewType = layers < 2 ? TarnGpu::ViewType::ViewType2D : TarnGpu::ViewType::ViewType2DArray,
    });
}

bool OffscreenRenderTarget::followExtent(const WindowExtentWatcher& watcher) {
    const uint32_t width = watcher.width();
    const uint32_t height = watcher.height();
    if (width == m_width && height == m_height)
        return false;
    m_logger->warn("SURFACE EXTENT HAS CHANGED FROM {}, {} TO {}, {}", m_width, m_height, width, height);
    return recreate(width, height, watcher.scaleFactor());
}

bool OffscreenRenderTarget::recreate(uint32_t width, uint32_t height, float scaleFactor) {
    if (width == 0 || height == 0)
        return false;
    m_device->waitUntilIdle();
    release();
    create(width, height, scaleFactor, m_layers);
    return true;
}

} // namespace Aurel

/*
 * Builds a swapchain for a surface, together with the image views and semaphores needed to render
 * to it and present it. Creation asks the adapter what the surface supports, settles format,
 * present mode, size, image count and queue sharing from the answers, and throws when no swapchain
 * can be made. Releasing empties the target again, and creation always starts with it. The present
 * mode comes from a selector function shared by all targets in the process.
 */
#include "Aurel/render/targets/swapchain_render_target.h"

#include "TarnFoundation/logging.h"
#include "TarnGpu/device.h"

#include <algorithm>
#include <atomic>
#include <spdlog/spdlog.h>
#include <stdexcept>

namespace Aurel {

namespace {

using TarnGpu::Format;
using TarnGpu::PresentMode;

// Never null: it starts with the default and the setter replaces null by it, so choosePresentMode
// can call it unchecked. Being atomic, it may be exchanged while another thread creates a
// swapchain.
std::atomic<SwapchainRenderTarget::PresentModeSelector> g_presentModeSelector{
    &SwapchainRenderTarget::defaultPresentModeSelector};

// A2B10G10R10_UNORM_PACK32, which the GPU layer passes through without a name.
constexpr Format kA2B10G10R10 = Format(64);

bool contains(const std::vector<PresentMode>& modes, PresentMode mode) {
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

// The wanted formats form the outer loop, so ten-bit wins over 8-bit wherever the two stand in the
// list. A match also needs the sRGB nonlinear colour space; without one the surface's first format
// is taken, whatever it is.
TarnGpu::SurfaceFormat chooseFormat(const std::vector<TarnGpu::SurfaceFormat>& formats) {
    // A single UNDEFINED entry is Vulkan's way of saying that the surface has no preference, so
    // the choice is free.
    if (formats.size() == 1 && formats.front().format == Format::UNDEFINED)
        return {Format::B8G8R8A8_UNORM, TarnGpu::ColorSpace::SRgbNonlinear};
    // Ten bits per channel where the window system offers it, else 8-bit BGRA.
    for (Format wanted : {kA2B10G10R10, Format::B8G8R8A8_UNORM}) {
        for (auto it = formats.rbegin(); it != formats.rend(); ++it)
            if (it->format == wanted && it->colorSpace == TarnGpu::ColorSpace::SRgbNonlinear)
                return *it;
    }
    return formats.empty() ? TarnGpu::SurfaceFormat{} : formats.front();
}

} // namespace

PresentMode SwapchainRenderTarget::defaultPresentModeSelector(const std::vector<PresentMode>& supported) {
    if (contains(supported, PresentMode::Mailbox))
        return PresentMode::Mailbox;
    if (contains(supported, PresentMode::Immediate))
        return PresentMode::Immediate;
    // Needs no check: Vulkan requires every presentable surface to support Fifo.
    return PresentMode::Fifo;
}

// Passing null restores the default. Existing swapchains keep their mode; the new selector counts
// from the next create.
void SwapchainRenderTarget::setPresentModeSelector(PresentModeSelector selector) {
    g_presentModeSelector = selector ? selector : &defaultPresentModeSelector;
}

PresentMode SwapchainRenderTarget::choosePresentMode(const std::vector<PresentMode>& supported,
                                                     uint32_t layers) {
    // The selector has the first word, but the layer rule below overrides a custom selector's
    // Mailbox too.
    const PresentMode mode = g_presentModeSelector.load()(supported);
    // Both eyes must reach the display together.
    if (layers > 1 && mode == PresentMode::Mailbox)
        return PresentMode::Fifo;
    return mode;
}

SwapchainRenderTarget::SwapchainRenderTarget(TarnGpu::Device& device, const TarnGpu::Adapter& adapter,
                                             const TarnGpu::Handle<TarnGpu::Surface_t>& surface)
    : m_device(&device)
    , m_adapter(adapter)
    , m_surface(surface)
    , m_logger(TarnFoundation::createLogger("swapchain", spdlog::level::debug)) {}

SwapchainRenderTarget::~SwapchainRenderTarget() {
    release();
}

// Takes things down in the reverse order of their making: views before the images they look at,
// and the images before the swapchain that owns them. Calling it on an empty target does no harm,
// which recreate relies on, as create releases once more.
void SwapchainRenderTarget::release() {
    m_views.clear();
    m_textures.clear();
    m_swapchain = {};
    for (auto& semaphore : m_imageAvailable)
        semaphore = {};
    m_renderComplete.clear();
    m_lastPresentSucceeded = false;
}

void SwapchainRenderTarget::create(uint32_t width, uint32_t height, float scaleFactor, uint32_t layers) {
    // The old swapchain must go first, since a surface can have only one active swapchain and the
    // old one is not passed on to the new.
    release();
    const TarnGpu::SurfaceCapabilities caps = m_adapter.surfaceCapabilities(m_surface);

    // Some window systems (Mesa's X11 driver among them) allow a single layer:
    // a layered swapchain there would be invalid, so say so and let the caller
    // choose another way to show both eyes.
    if (layers == 0 || layers > caps.maxImageArrayLayers) {
        m_logger->critical("The surface allows at most {} swapchain array layers, {} requested; no swapchain "
                           "was created",
                           caps.maxImageArrayLayers, layers);
        throw std::runtime_error("Surface does not support the requested swapchain array layers!");
    }

    const TarnGpu::SurfaceFormat format = chooseFormat(m_adapter.surfaceFormats(m_surface));
    const PresentMode presentMode = choosePresentMode(m_adapter.presentModes(m_surface), layers);

    TarnGpu::Extent2D extent = caps.currentExtent;
    // UINT32_MAX means that the surface takes its size from the swapchain; only then does the
    // requested size count, clamped to the limits. With a maximum of 4096, a request for 5000
    // gives 4096. In other cases the surface's own extent is used.
    if (extent.width == UINT32_MAX) {
        extent.width = std::clamp(width, caps.minImageExtent.width, caps.maxImageExtent.width);
        extent.height = std::clamp(height, caps.minImageExtent.height, caps.maxImageExtent.height);
    }

    uint32_t imageCount = caps.minImageCount + 1;
    // A maximum of 0 means no upper limit. A minimum of 2 gives 3 images when the maximum is 0 or
    // 3, but 2 when the maximum is 2.
    if (caps.maxImageCount != 0)
        imageCount = std::min(imageCount, caps.maxImageCount);

    // A graphics family and a family that can present to the surface.
    constexpr uint32_t kNone = UINT32_MAX;
    uint32_t graphicsFamily = kNone;
    uint32_t presentFamily = kNone;
    for (const TarnGpu::Queue& queue : m_device->queues()) {
        if (graphicsFamily == kNone && queue.flags().testFlag(TarnGpu::QueueFlagBits::GraphicsBit))
            graphicsFamily = queue.queueTypeIndex();
        if (presentFamily == kNone && m_adapter.supportsPresentation(m_surface, queue.queueTypeIndex()))
            presentFamily = queue.queueTypeIndex();
        if (graphicsFamily != kNone && presentFamily != kNone)
            break;
    }
    TarnGpu::SharingMode sharing = TarnGpu::SharingMode::Exclusive;
    std::vector<uint32_t> families;
    // Concurrent sharing lets both families use the images without ownership transfers. Vulkan
    // demands at least two different families for it, so a single family that does both stays with
    // exclusive sharing and an empty list.
    if (graphicsFamily != kNone && presentFamily != kNone && graphicsFamily != presentFamily) {
        sharing = TarnGpu::SharingMode::Concurrent;
        families = {graphicsFamily, presentFamily};
    }

    m_swapchain = m_device->createSwapchain({
        .label = "swapchain render target",
        .surface = m_surface,
        .format = format.format,
        .colorSpace = format.colorSpace,
        .minImageCount = imageCount,
        .imageExtent = extent,
        .imageLayers = layers,
        .imageUsageFlags =
            TarnGpu::TextureUsageFlagBits::ColorAttachmentBit | TarnGpu::TextureUsageFlagBits::TransferSrcBit,
        .imageSharingMode = sharing,
        .queueTypeIndices = families,
        .transform = TarnGpu::SurfaceTransformFlagBits::IdentityBit,
        .compositeAlpha = TarnGpu::CompositeAlphaFlagBits::OpaqueBit,
        .presentMode = presentMode,
        .clipped = true,
    });
    if (!m_swapchain.isValid()) {
        m_logger->critical("Failed to create Vulkan swapchain! Aborting");
        throw std::runtime_error("Failed to create Vulkan swapchain!");
    }

    // The target's recorded properties change only from here on, once the swapchain exists; a
    // create that threw has left them as they were.
    m_format = format.format;
    m_presentMode = presentMode;
    m_layers = layers;
    // The GPU layer reports no pre-transform other than identity, so images
    // are never rotated.
    m_rotation = None;
    m_width = std::clamp(extent.width, caps.minImageExtent.width, caps.maxImageExtent.width);
    m_height = std::clamp(extent.height, caps.minImageExtent.height, caps.maxImageExtent.height);
    m_scaleFactor = scaleFactor;

    // The count asked for was a minimum and the driver may make more images, so views and
    // semaphores are sized by what was actually returned.
    m_textures = m_swapchain.getTextures();
    m_views.reserve(m_textures.size());
    for (const TarnGpu::Texture& texture : m_textures)
        m_views.push_back(texture.createView({
            .label = "swapchain image view",
            .viewType = layers < 2 ? TarnGpu::ViewType::ViewType2D : TarnGpu::ViewType::ViewType2DArray,
        }));
    for (auto& semaphore : m_imageAvailable)
        semaphore = m_device->createGpuSemaphore();
    // One per image, because the presentation engine may hold such a semaphore until its image is
    // acquired again.
    m_renderComplete.resize(m_textures.size());
    for (auto& semaphore : m_renderComplete)
        semaphore = m_device->createGpuSemaphore();
    m_currentImageIndex = 0;
    m_lastPresentSucceeded = true;
    m_imageAcquired = false;
    // Kept apart from m_width and m_height, which hold the real extent. When 800x600 is requested
    // and the surface dictates 1600x1200, the request stays 800x600 here and the width and height
    // say 1600x1200.
    m_requestedWidth = width;
    m_requestedHeight = height;
}

// Does the same steps as recreateRenderTarget but sends no signals, so whoever holds views of the
// old images has to be told by the caller. A zero size leaves the present swapchain untouched.
bool SwapchainRenderTarget::recreate(uint32_t width, uint32_t height, float scaleFactor, uint32_t layers) {
    if (width == 0 || height == 0)
        return false;
    m_device->waitUntilIdle();
    release();
    create(width, height, scaleFactor, layers);
    return true;
}

// An index past the end gives an empty handle, and so does any index once the target has been
// released.
TarnGpu::Handle<TarnGpu::TextureView_t> SwapchainRenderTarget::textureView(uint32_t index) const {
    return index < m_views.size() ? m_views[index].handle() : TarnGpu::Handle<TarnGpu::TextureView_t>{};
}

TarnGpu::Handle<TarnGpu::Texture_t> SwapchainRenderTarget::texture(uint32_t index) const {
    return index < m_textures.size() ? m_textures[index].handle() : TarnGpu::Handle<TarnGpu::Texture_t>{};
}

} // namespace Aurel

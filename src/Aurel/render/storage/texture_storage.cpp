/*
 * Turns scene textures into GPU images, each with a view and a sampler, and queues their texels
 * for upload. Adding and updating share one path: release whatever the entry held, then build it
 * afresh from the texture's current properties. Building creates the GPU objects first, then cuts
 * the flat pixel array into one copy region per layer and mip level and hands that to the
 * renderer. Releasing withdraws queued uploads and passes the objects to the renderer's deferred
 * deleter, so the renderer must still be alive when the storage is destroyed with entries in it.
 */
#include "Aurel/render/storage/texture_storage.h"

#include "Aurel/render/renderer.h"
#include "Aurel/scene/texture.h"
#include "TarnFoundation/logging.h"

#include <algorithm>
#include <fmt/format.h>

namespace Aurel::Render {

// The format is classified by the numeric value of the enum, in contiguous ranges that follow
// Vulkan's numbering. The 1 at the end also answers block-compressed formats, which is why
// levelByteSize handles those before it gets here.
uint32_t texelSize(TarnGpu::Format format) {
    const uint32_t f = uint32_t(format);
    if (f >= 16 && f <= 22)
        return 2; // R8G8
    if (f >= 23 && f <= 36)
        return 3; // R8G8B8, B8G8R8
    if (f >= 37 && f <= 69)
        return 4; // 8-bit RGBA orders, packed 10-bit
    if (f >= 70 && f <= 76)
        return 2; // R16
    if (f >= 77 && f <= 83)
        return 4; // R16G16
    if (f >= 84 && f <= 90)
        return 6; // R16G16B16
    if (f >= 91 && f <= 97)
        return 8; // R16G16B16A16
    if (f >= 98 && f <= 100)
        return 4; // R32
    if (f >= 101 && f <= 103)
        return 8; // R32G32
    if (f >= 104 && f <= 106)
        return 12; // R32G32B32
    if (f >= 107 && f <= 109)
        return 16; // R32G32B32A32
    return 1;
}

uint64_t levelByteSize(TarnGpu::Format format, uint32_t width, uint32_t height, uint32_t depth) {
    const uint32_t f = uint32_t(format);
    // BC1_RGB_UNORM_BLOCK (131) to BC7_SRGB_BLOCK (146): BC1 and BC4 keep a
    // 4x4 block in 8 bytes, the others in 16.
    if (f >= 131 && f <= 146) {
        const uint64_t blockBytes = (f <= 134 || f == 139 || f == 140) ? 8 : 16;
        // Rounds up to whole blocks, since a partly covered block is stored in full. A 10x5 BC1
        // level has (10+3)/4 = 3 blocks across and (5+3)/4 = 2 down, so 3 * 2 * 8 = 48 bytes; a
        // 1x1 level still takes 8.
        const uint64_t blocksAcross = (uint64_t(width) + 3) / 4;
        const uint64_t blocksDown = (uint64_t(height) + 3) / 4;
        return blocksAcross * blocksDown * depth * blockBytes;
    }
    return uint64_t(width) * height * depth * texelSize(format);
}

TextureStorage::TextureStorage(Renderer& renderer)
    : ResourceStorage(renderer)
    , m_logger(TarnFoundation::createLogger("renderer", spdlog::level::debug)) {}

TextureStorage::~TextureStorage() {
    releaseAll();
}

// Adding a texture that is already known is allowed: its entry is reused and the old GPU objects
// are released before the new ones are built.
void TextureStorage::add(Texture* texture) {
    auto& slot = m_resources[texture];
    if (!slot)
        slot = std::make_unique<TextureResource>();
    release(*slot);
    build(*texture, *slot);
    ++m_generation;
}

void TextureStorage::update(Texture* texture) {
    TextureResource* resource = find(texture);
    if (!resource) {
        warnMissing(m_logger, "Texture", texture->objectName());
        return;
    }
    // Builds into the same TextureResource object, so pointers to the entry stay valid while the
    // image, view and sampler inside it are replaced.
    release(*resource);
    build(*texture, *resource);
    ++m_generation;
}

// The pointer serves only as a key and is never dereferenced; that is why the warning prints the
// address and not the object's name.
void TextureStorage::remove(const Texture* texture) {
    const auto it = m_resources.find(texture);
    if (it == m_resources.end()) {
        warnMissing(m_logger, "Texture", fmt::format("{}", fmt::ptr(texture)));
        return;
    }
    release(*it->second);
    m_resources.erase(it);
    ++m_generation;
}

void TextureStorage::releaseAll() {
    for (auto& [texture, resource] : m_resources)
        release(*resource);
    m_resources.clear();
}

// Expects a resource that was just released. The early returns leave it without an image, view or
// sampler, and nothing is scheduled for it.
void TextureStorage::build(const Texture& texture, TextureResource& resource) {
    TarnGpu::TextureType type;
    TarnGpu::ViewType viewType;
    switch (texture.type.get()) {
    case 1:
        type = TarnGpu::TextureType::TextureType2D;
        viewType = TarnGpu::ViewType::ViewType2D;
        break;
    case 2:
        type = TarnGpu::TextureType::TextureType3D;
        viewType = TarnGpu::ViewType::ViewType3D;
        break;
    case 3:
        // No scene texture loads cube files; nothing could be put into one.
        m_logger->critical("Failed to load cube map texture image! ({})", texture.objectName());
        return;
    default:
        return;
    }

    // Sizes and counts of 0 are raised to 1, because an image needs at least one texel each way,
    // one level and one layer.
    const uint32_t width = std::max(1u, texture.width.get());
    const uint32_t height = std::max(1u, texture.height.get());
    const uint32_t depth = std::max(1u, texture.depth.get());
    const uint32_t levels = std::max(1u, texture.mipLevels.get());
    const uint32_t layers = std::max(1u, texture.arrayLayers.get());
    TarnGpu::Format format = texture.format.get();
    if (format == TarnGpu::Format::UNDEFINED)
        format = TarnGpu::Format::R8G8B8A8_UNORM;

    TarnGpu::Device& device = m_renderer->device();
    resource.texture = device.createTexture({
        .label = texture.objectName(),
        .type = type,
        .format = format,
        .extent = {width, height, depth},
        .mipLevels = levels,
        .arrayLayers = layers,
        // Also a copy source, so that what was uploaded can be read back.
        .usage = TarnGpu::TextureUsageFlagBits::SampledBit | TarnGpu::TextureUsageFlagBits::TransferDstBit |
                 TarnGpu::TextureUsageFlagBits::TransferSrcBit,
        .memoryUsage = TarnGpu::MemoryUsage::GpuOnly,
    });
    if (!resource.texture.isValid())
        return;
    // The array view is chosen by the layer count, so a 2D texture with a single layer keeps the
    // plain 2D view.
    if (layers > 1 && type == TarnGpu::TextureType::TextureType2D)
        viewType = TarnGpu::ViewType::ViewType2DArray;
    resource.view = resource.texture.createView({.label = texture.objectName(), .viewType = viewType});
    resource.sampler = device.createSampler({
        .label = texture.objectName(),
        .magFilter = texture.magFilter.get(),
        .minFilter = texture.minFilter.get(),
        .mipmapFilter = texture.mipmapFilter.get(),
        .u = texture.addressModeU.get(),
        .v = texture.addressModeV.get(),
        .w = texture.addressModeW.get(),
        .lodMaxClamp = float(levels),
    });

    PendingTextureUpload upload;
    upload.texture = resource.texture.handle();
    upload.range = {.aspectMask = TarnGpu::TextureAspectFlagBits::ColorBit};
    const std::vector<uint8_t>& pixels = texture.pixelData.get();
    if (!pixels.empty()) {
        // Layer after layer, within a layer level after level.
        uint64_t offset = 0;
        for (uint32_t layer = 0; layer < layers; ++layer) {
            for (uint32_t level = 0; level < levels; ++level) {
                // Each level halves the one before and stops at 1: a width of 5 gives 5, 2, 1, 1.
                const uint32_t w = std::max(1u, width >> level);
                const uint32_t h = std::max(1u, height >> level);
                const uint32_t d = std::max(1u, depth >> level);
                const uint64_t bytes = levelByteSize(format, w, h, d);
                // Only levels that fit completely get a region. A 4x4 RGBA8 texture with three
                // levels needs 64 + 16 + 4 = 84 bytes; given 80, the first two levels are uploaded
                // and the third is left out.
                if (offset + bytes > pixels.size()) {
                    m_logger->warn(
                        "Texture {} holds {} bytes, too few for its size; the rest stays undefined",
                        texture.objectName(), pixels.size());
                    // The break leaves only the level loop; moving the layer index to the end
                    // stops the outer loop as well.
                    layer = layers;
                    break;
                }
                upload.regions.push_back({
                    .bufferOffset = offset,
                    .textureSubResource = {.aspectMask = TarnGpu::TextureAspectFlagBits::ColorBit,
                                           .mipLevel = level,
                                           .baseArrayLayer = layer,
                                           .layerCount = 1},
                    .textureExtent = {w, h, d},
                });
                offset += bytes;
            }
        }
        const auto* begin = reinterpret_cast<const std::byte*>(pixels.data());
        // After the loop, offset is the end of the last region, so surplus bytes in the pixel
        // array are not copied.
        upload.data.assign(begin, begin + offset);
    }
    // Scheduled even when the texture has no pixel data; the upload then carries no regions and no
    // bytes.
    m_renderer->scheduleTextureUpload(std::move(upload));
}

// Pending uploads go first: they are found by the image's handle, which has to be read before the
// image is moved to the deleter. Otherwise a queued copy could still name an image that is on its
// way out.
void TextureStorage::release(TextureResource& resource) {
    if (resource.texture.isValid())
        m_renderer->dropPendingUploads(resource.texture.handle());
    ResourceDeleter& deleter = m_renderer->resourceDeleter();
    deleter.deleteLater(std::move(resource.sampler));
    deleter.deleteLater(std::move(resource.view));
    deleter.deleteLater(std::move(resource.texture));
}

} // namespace Aurel::Render

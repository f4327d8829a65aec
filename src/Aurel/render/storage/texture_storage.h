#pragma once

#include "Aurel/render/storage/resource_storage.h"
#include "TarnGpu/sampler.h"
#include "TarnGpu/texture.h"
#include "TarnGpu/texture_view.h"

#include <cstdint>

namespace Aurel {
class Texture;
}

namespace Aurel::Render {

struct TextureResource {
    TarnGpu::Texture texture;
    TarnGpu::TextureView view;
    TarnGpu::Sampler sampler;
};

// Bytes per texel of the uncompressed colour formats from R8G8 up to
// R32G32B32A32; 1 for every other format.
uint32_t texelSize(TarnGpu::Format format);

// The bytes of one mip level of `width` x `height` x `depth` texels:
// block-compressed formats (BC1 to BC7) in whole 4x4 blocks, every other
// format texel by texel.
uint64_t levelByteSize(TarnGpu::Format format, uint32_t width, uint32_t height, uint32_t depth);

// Images, views and samplers for the scene's textures (2D and 3D; cube maps
// need their images loaded as a cube file). The texels reach the image
// through the renderer's pending uploads.
class TextureStorage : public ResourceStorage<Texture, TextureResource> {
public:
    explicit TextureStorage(Renderer& renderer);
    ~TextureStorage();

    void add(Texture* texture);
    void update(Texture* texture);
    void remove(const Texture* texture);
    void releaseAll();
    // Bumped whenever a texture gets, changes or loses its GPU side: what
    // binds textures checks its views and samplers again when it moved.
    uint64_t generation() const noexcept { return m_generation; }

private:
    void build(const Texture& texture, TextureResource& resource);
    void release(TextureResource& resource);

    std::shared_ptr<spdlog::logger> m_logger;
    uint64_t m_generation = 0;
};

} // namespace Aurel::Render

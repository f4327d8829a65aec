#include "Aurel/scene/texture_2d.h"

#include "Aurel/formats/texture_image.h"

namespace Aurel {

namespace {
constexpr uint32_t kTexture2DType = 1;
}

Texture2D::Texture2D()
    : Texture(kTexture2DType) {}

Texture2D::~Texture2D() = default;

bool Texture2D::loadTexture(const std::string& filePath) {
    std::optional<TextureImage> image = loadTextureImage(filePath, format.get());
    if (!image)
        return false;
    path.set(filePath);
    // Every dimension comes from the file, so that nothing of an earlier image
    // (more levels or layers than the new texels hold) survives the load.
    format.set(image->format);
    width.set(image->width);
    height.set(image->height);
    depth.set(1);
    mipLevels.set(image->mipLevels);
    arrayLayers.set(image->arrayLayers);
    pixelData.set(std::move(image->data));
    return true;
}

} // namespace Aurel

/*
 * Funnels the value changes of all a texture's properties into its one changed signal, which
 * therefore fires once per changed property, even halfway through a load.
 */
#include "Aurel/scene/texture.h"

#include "Aurel/scene/value_changes.h"

namespace Aurel {

Texture::Texture(uint32_t textureType)
    : type(textureType) {
    const auto notify = [this](const auto&) { changed.emit(this); };
    connectValueChanges(notify, type, path, pixelData, width, height, depth, mipLevels, arrayLayers, format,
                        magFilter, minFilter, mipmapFilter, addressModeU, addressModeV, addressModeW,
                        externalMemory, externalMemoryHandle);
}

Texture::~Texture() {
    destroyed.emit(this);
}

} // namespace Aurel

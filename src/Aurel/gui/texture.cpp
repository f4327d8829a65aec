/*
 * Merges the change signals of a texture's properties into one changed signal that carries the
 * texture, so a listener needs a single connection.
 */
#include "Aurel/gui/texture.h"

namespace Aurel {

Texture::Texture(uint32_t textureType)
    : type(textureType) {
    // The generic parameter lets one lambda serve properties of different value types; the new
    // value is dropped.
    const auto notify = [this](const auto&) { changed.emit(this); };
    type.valueChanged.connect(notify);
    path.valueChanged.connect(notify);
    pixelData.valueChanged.connect(notify);
    width.valueChanged.connect(notify);
    height.valueChanged.connect(notify);
    depth.valueChanged.connect(notify);
    mipLevels.valueChanged.connect(notify);
    arrayLayers.valueChanged.connect(notify);
    format.valueChanged.connect(notify);
    magFilter.valueChanged.connect(notify);
    minFilter.valueChanged.connect(notify);
    mipmapFilter.valueChanged.connect(notify);
    addressModeU.valueChanged.connect(notify);
    addressModeV.valueChanged.connect(notify);
    addressModeW.valueChanged.connect(notify);
    externalMemory.valueChanged.connect(notify);
    externalMemoryHandle.valueChanged.connect(notify);
}

Texture::~Texture() {
    // Emitted from the destructor body, while the texture's own members still exist.
    destroyed.emit(this);
}

} // namespace Aurel

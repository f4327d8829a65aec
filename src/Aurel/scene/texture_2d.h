#pragma once

#include "Aurel/scene/texture.h"

#include <string>

namespace Aurel {

class Texture2D : public Texture {
public:
    Texture2D();
    ~Texture2D() override;

    // Reads an image file: a ".dds" file with all its levels and layers and
    // its own format, any other file decoded into 8-bit RGBA (keeping a
    // format already set, else R8G8B8A8_UNORM). Failures are logged and leave
    // the texture as it was; returns whether texels were loaded.
    bool loadTexture(const std::string& path);
};

} // namespace Aurel

#include "Aurel/formats/image_decoder.h"

#include <climits>

// The decoder's functions stay private to this file, so another library of the
// program may carry its own copy of stb_image. Images wider or taller than a
// GPU can sample are refused before anything is allocated for them.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_MAX_DIMENSIONS 16384
#define STBI_NO_STDIO
#include "stb_image_quiet.h"

#include <memory>

namespace Aurel {

std::optional<TextureImage> decodeImage(std::span<const uint8_t> file, std::string* error) {
    auto fail = [error](const char* reason) -> std::optional<TextureImage> {
        if (error)
            *error = reason ? reason : "unknown failure";
        return std::nullopt;
    };
    if (file.size() > size_t(INT_MAX))
        return fail("file is too large");
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(file.data(), int(file.size()), &width, &height, &channels, STBI_rgb_alpha),
        stbi_image_free);
    if (!pixels)
        return fail(stbi_failure_reason());
    if (width <= 0 || height <= 0)
        return fail("image has no pixels");

    TextureImage image;
    image.format = TarnGpu::Format::R8G8B8A8_UNORM;
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    const size_t size = size_t(width) * size_t(height) * 4;
    image.data.assign(pixels.get(), pixels.get() + size);
    return image;
}

} // namespace Aurel

/*
 * Turns the bytes of one encoded picture into 8-bit RGBA pixels held in memory. The header is read
 * first, so that the side limit and the context's image budget can refuse a picture before its
 * pixels are decoded. Each refusal returns nullopt and puts a message starting with the picture's
 * name in error.
 */
#include "model_import/image_decoder.h"

#include "model_import/import_context.h"

#include <climits>
#include <memory>

// A private copy of stb_image, as the engine has its own: only the formats a
// model's textures come in, no file access of its own.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
// stb_image refuses to decode a longer side, so a maxImageSide above this gains nothing.
#define STBI_MAX_DIMENSIONS 16384
#include "stb_image_quiet.h"

namespace all {

std::optional<ImportedImage> decodeImage(std::span<const unsigned char> bytes, const std::string& name,
                                         ImportContext& context, std::string& error) {
    // stb_image takes the length as an int, so a larger size must not reach the cast below.
    if (bytes.empty() || bytes.size() > std::size_t(INT_MAX)) {
        error = name + ": no picture";
        return std::nullopt;
    }
    const int size = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), size, &width, &height, &channels) || width <= 0 || height <= 0) {
        error = name + ": not a PNG, JPEG, TGA or BMP picture";
        return std::nullopt;
    }
    const int side = context.limits().maxImageSide;
    if (width > side || height > side) {
        error = name + ": " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels, more than the " + std::to_string(side) + " a side an image may have";
        return std::nullopt;
    }
    // Four bytes a pixel whatever the file holds, as the load below asks for four channels: 2048 x
    // 1024 gives 8388608. Widening first keeps the product from overflowing int.
    const std::uint64_t decoded = std::uint64_t(width) * std::uint64_t(height) * 4u;
    if (!context.reserveImageBytes(decoded)) {
        error = name + ": the model's images exceed " +
                std::to_string(context.limits().maxDecodedImageBytes >> 20) + " MB decoded";
        return std::nullopt;
    }
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), size, &width, &height, &channels, 4), stbi_image_free);
    if (!pixels) {
        error = name + ": the picture does not decode (" + stbi_failure_reason() + ")";
        return std::nullopt;
    }
    // The load writes width and height anew. The copy below reads decoded bytes, so a smaller
    // result would be read past its end.
    if (std::uint64_t(width) * std::uint64_t(height) * 4u != decoded) {
        error = name + ": the picture's size changed while it was decoded";
        return std::nullopt;
    }
    ImportedImage image;
    image.name = name;
    image.width = width;
    image.height = height;
    image.rgba.assign(pixels.get(), pixels.get() + decoded);
    return image;
}

} // namespace all

/*
 * Turns pixels into PNG or JPEG bytes through stb_image_write, which hands its output piece by
 * piece to `append`, with the result vector as context.
 */
#include "image_writer.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write_quiet.h"

namespace aurel_test {

namespace {

void append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

} // namespace

std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out;
    // The last argument is the row stride: rows are packed without padding, so `rgba` must hold
    // width * height * 4 bytes.
    stbi_write_png_to_func(append, &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

std::vector<uint8_t> encodeJpeg(int width, int height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out;
    stbi_write_jpg_to_func(append, &out, width, height, 4, rgba.data(), 90);
    return out;
}

} // namespace aurel_test

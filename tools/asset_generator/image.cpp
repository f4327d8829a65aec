/*
 * Holds the float image operations and turns the result into PNG, JPEG or plain files. Drawing
 * code blends into the pixels, may shrink the image, and the writers then quantise it to bytes,
 * encode it in memory and store it through writeFile(). Colours stay unpremultiplied between
 * calls, so blending and shrinking weight them by alpha and divide it out again. Encoding failures
 * and stream errors come back as an empty vector or false.
 */
#include "image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <zlib.h>

// stb's own deflate is weak on large smooth images; zlib at its highest level
// keeps the bundle small and is just as deterministic.
static unsigned char* duoscopeZlibCompress(unsigned char* data, int size, int* outSize, int /*quality*/) {
    // Passed to zlib as the buffer's capacity and overwritten with the compressed length.
    uLongf bound = compressBound(static_cast<uLong>(size));
    // Must come from malloc, because stb releases the buffer with its own free macro. A null
    // result makes the PNG encoder fail.
    auto* out = static_cast<unsigned char*>(std::malloc(bound));
    if (!out || compress2(out, &bound, data, static_cast<uLong>(size), 9) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *outSize = static_cast<int>(bound);
    return out;
}
// Has to be defined before the stb header is included, or its built-in compressor is used.
#define STBIW_ZLIB_COMPRESS duoscopeZlibCompress
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace assetgen {

Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Color operator*(const Color& c, float s) {
    return {c.r * s, c.g * s, c.b * s, c.a * s};
}
Color operator+(const Color& a, const Color& b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

Image::Image(int width, int height, Color fill)
    : w(width)
    , h(height)
    , pixels(static_cast<size_t>(width) * height, fill) {}

Color Image::sample(float x, float y) const {
    // Pixel i has its centre at i + 0.5. In a row of 4, x = 2 becomes 1.5 and gives the even mix
    // of pixels 1 and 2. Clamping first also keeps the value non-negative, so the int casts round
    // down.
    x = std::clamp(x - 0.5f, 0.0f, float(w - 1));
    y = std::clamp(y - 0.5f, 0.0f, float(h - 1));
    int x0 = int(x), y0 = int(y);
    int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    float fx = x - x0, fy = y - y0;
    return mix(mix(at(x0, y0), at(x1, y0), fx), mix(at(x0, y1), at(x1, y1), fx), fy);
}

void Image::blend(int x, int y, const Color& c, float coverage) {
    // Pixels outside the image are ignored, so shapes may hang over the border.
    if (x < 0 || y < 0 || x >= w || y >= h || coverage <= 0)
        return;
    Color& d = at(x, y);
    float sa = std::clamp(c.a * coverage, 0.0f, 1.0f);
    float oa = sa + d.a * (1 - sa);
    if (oa <= 0) {
        d = {0, 0, 0, 0};
        return;
    }
    // Dividing by the resulting alpha keeps the colour straight. White at half coverage over a
    // transparent pixel stays white with alpha 0.5; over opaque black it becomes grey 0.5 with
    // alpha 1.
    d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
    d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
    d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
    d.a = oa;
}

Image Image::downsampled(int factor) const {
    // Integer division drops leftover columns and rows at the right and bottom, so sizes should be
    // multiples of factor.
    Image out(w / factor, h / factor);
    const float norm = 1.0f / float(factor * factor);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            // Average premultiplied so transparent texels do not darken edges.
            Color sum{0, 0, 0, 0};
            for (int j = 0; j < factor; ++j)
                for (int i = 0; i < factor; ++i) {
                    const Color& c = at(x * factor + i, y * factor + j);
                    sum = sum + Color{c.r * c.a, c.g * c.a, c.b * c.a, c.a};
                }
            // With factor 2, one opaque white pixel among three transparent ones sums to 0.25 in
            // each channel; dividing by alpha restores white, at alpha 0.25.
            sum = sum * norm;
            out.at(x, y) =
                sum.a > 0 ? Color{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a} : Color{0, 0, 0, 0};
        }
    return out;
}

// Clamps before scaling, as a larger value would wrap in the cast. Rounds to nearest: 0.5 becomes
// 128.
static unsigned char toByte(float v) {
    return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// channels may be 1 to 4. With 3, alpha is dropped without blending the colour against a
// background.
std::vector<unsigned char> Image::toBytes(int channels) const {
    std::vector<unsigned char> out(static_cast<size_t>(w) * h * channels);
    size_t i = 0;
    for (const Color& c : pixels) {
        const float v[4] = {c.r, c.g, c.b, c.a};
        for (int k = 0; k < channels; ++k)
            out[i++] = toByte(v[k]);
    }
    return out;
}

std::vector<unsigned char> encodePng(const Image& image, int channels) {
    auto bytes = image.toBytes(channels);
    int len = 0;
    unsigned char* png = stbi_write_png_to_mem(bytes.data(), image.width() * channels, image.width(),
                                               image.height(), channels, &len);
    std::vector<unsigned char> out;
    if (png) {
        out.assign(png, png + len);
        STBIW_FREE(png);
    }
    return out;
}

bool writePng(const std::filesystem::path& path, const Image& image, int channels) {
    auto png = encodePng(image, channels);
    return !png.empty() && writeFile(path, png);
}

// stb calls this repeatedly with small chunks, so it appends to the vector behind context. The
// file is thus written only after the whole JPEG has been encoded.
static void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    auto* p = static_cast<unsigned char*>(data);
    out->insert(out->end(), p, p + size);
}

bool writeJpeg(const std::filesystem::path& path, const Image& image, int quality) {
    auto bytes = image.toBytes(3);
    std::vector<unsigned char> out;
    if (!stbi_write_jpg_to_func(appendBytes, &out, image.width(), image.height(), 3, bytes.data(), quality))
        return false;
    return writeFile(path, out);
}

bool writeFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    // Throws if a directory cannot be created, whereas a file that fails to open is reported
    // through the stream state below.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bool(f);
}

bool writeFile(const std::filesystem::path& path, const std::string& bytes) {
    return writeFile(path, std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

} // namespace assetgen

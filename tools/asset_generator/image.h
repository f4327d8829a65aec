// A plain RGBA float image and the file writers the generator needs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};

Color mix(const Color& a, const Color& b, float t);
Color operator*(const Color& c, float s);
Color operator+(const Color& a, const Color& b);

// Channels are stored straight (not premultiplied) in [0, 1], already in the
// display encoding the file will carry.
class Image {
public:
    Image() = default;
    Image(int width, int height, Color fill = {0, 0, 0, 0});

    int width() const { return w; }
    int height() const { return h; }
    Color& at(int x, int y) { return pixels[static_cast<size_t>(y) * w + x]; }
    const Color& at(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }

    // Bilinear lookup in pixel-centre coordinates, clamped at the border.
    Color sample(float x, float y) const;

    // Source-over compositing of colour with the given coverage.
    void blend(int x, int y, const Color& c, float coverage);

    // Box-filtered copy at a new size (used for downsampling supersampled renders).
    Image downsampled(int factor) const;

    std::vector<unsigned char> toBytes(int channels) const;

private:
    int w = 0, h = 0;
    std::vector<Color> pixels;
};

// PNG and JPEG writers; both are deterministic for a given image.
bool writePng(const std::filesystem::path& path, const Image& image, int channels = 4);
bool writeJpeg(const std::filesystem::path& path, const Image& image, int quality);
std::vector<unsigned char> encodePng(const Image& image, int channels = 4);

bool writeFile(const std::filesystem::path& path, const std::string& bytes);
bool writeFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);

} // namespace assetgen

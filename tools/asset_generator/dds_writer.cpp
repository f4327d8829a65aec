/*
 * Packs a chain of float images into the bytes of a DDS file: a fixed-size header block, then the
 * texels of each level converted to half floats, largest level first. encodeDds checks the whole
 * chain before it writes anything and returns an empty vector if a level does not fit. The header
 * is filled in by offset through put, while the texels are appended behind it.
 */
#include "dds_writer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace assetgen {

namespace {

// The first character goes into the lowest byte, so the tag reads in order in a little-endian
// file. The casts through uint8_t keep a negative char from spreading its sign over the higher
// bytes.
constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

// Header flags: caps, height, width, pitch, pixel format, mip-map count.
constexpr uint32_t kRequiredFlags = 0x1 | 0x2 | 0x4 | 0x8 | 0x1000;
constexpr uint32_t kMipMapCountFlag = 0x20000;
constexpr uint32_t kPixelFormatFourCC = 0x4;
constexpr uint32_t kCapsTexture = 0x1000;
constexpr uint32_t kCapsComplexMipMap = 0x8 | 0x400000;
constexpr uint32_t kDimensionTexture2D = 3;

// Overwrites bytes in place, so out must already reach past offset + 4; memcpy also allows any
// alignment.
void put(std::vector<unsigned char>& out, size_t offset, uint32_t value) {
    std::memcpy(out.data() + offset, &value, sizeof value); // DDS is little-endian, as this platform
}

} // namespace

uint16_t toHalf(float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
    const uint32_t magnitude = bits & 0x7fffffff;
    if (magnitude >= 0x7f800000)
        return sign | (magnitude > 0x7f800000 ? 0x7e00 : 0x7c00);
    if (magnitude >= 0x477ff000) // 65520 and above round past the largest half
        return sign | 0x7c00;
    // The scale is 2^24, so 2^-24 becomes 1, the smallest half. Rounding up to 1024 gives 0x400,
    // which is just the smallest normal half.
    if (magnitude < 0x38800000) // below 2^-14: a subnormal half, in steps of 2^-24
        return sign | uint16_t(std::nearbyint(std::bit_cast<float>(magnitude) * 16777216.0f));
    // Rebias the exponent from 127 to 15 and drop 13 mantissa bits, rounding to
    // nearest even; a carry runs into the exponent as it should.
    uint32_t half = (magnitude - 0x38000000) >> 13;
    // The 13 dropped bits: 0x1000 is exactly half a step and rounds up only when half is odd. For
    // 1.0, 0x3f800000 - 0x38000000 shifted right by 13 gives 0x3c00 with no rest.
    const uint32_t rest = magnitude & 0x1fff;
    if (rest > 0x1000 || (rest == 0x1000 && (half & 1)))
        ++half;
    return uint16_t(sign | half);
}

std::vector<unsigned char> encodeDds(DdsFormat format, const std::vector<FloatImage>& levels) {
    const int channels = format == DdsFormat::R16G16Float ? 2 : 4;
    if (levels.empty())
        return {};
    const int width = levels[0].width, height = levels[0].height;
    // A full chain runs down to 1 × 1: a longer side of 256 allows 9 levels. A shorter chain is
    // accepted.
    if (width <= 0 || height <= 0 ||
        levels.size() > size_t(std::bit_width(unsigned(std::max(width, height)))))
        return {};
    for (size_t k = 0; k < levels.size(); ++k) {
        const FloatImage& level = levels[k];
        if (level.width != std::max(1, width >> k) || level.height != std::max(1, height >> k) ||
            level.channels < channels ||
            level.texels.size() != size_t(level.width) * level.height * level.channels)
            return {};
    }

    // Magic, main header and DX10 header; the zero fill supplies every field that is not set
    // below.
    std::vector<unsigned char> out(4 + 124 + 20, 0);
    put(out, 0, fourCC('D', 'D', 'S', ' '));
    const size_t h = 4;
    put(out, h + 0, 124);
    put(out, h + 4, kRequiredFlags | (levels.size() > 1 ? kMipMapCountFlag : 0));
    put(out, h + 8, uint32_t(height));
    put(out, h + 12, uint32_t(width));
    put(out, h + 16, uint32_t(width * channels * 2)); // pitch of level 0
    put(out, h + 24, uint32_t(levels.size()));
    put(out, h + 72, 32);
    put(out, h + 76, kPixelFormatFourCC);
    put(out, h + 80, fourCC('D', 'X', '1', '0'));
    put(out, h + 104, kCapsTexture | (levels.size() > 1 ? kCapsComplexMipMap : 0));
    const size_t d = 4 + 124;
    put(out, d + 0, uint32_t(format));
    put(out, d + 4, kDimensionTexture2D);
    put(out, d + 12, 1); // array size

    for (const FloatImage& level : levels)
        for (size_t texel = 0; texel < size_t(level.width) * level.height; ++texel)
            for (int c = 0; c < channels; ++c) {
                // Steps by the channel count of the source but copies only the first ones, so a
                // four-channel map can be written as a two-channel texture.
                const uint16_t half = toHalf(level.texels[texel * level.channels + size_t(c)]);
                out.push_back(uint8_t(half & 0xff));
                out.push_back(uint8_t(half >> 8));
            }
    return out;
}

} // namespace assetgen

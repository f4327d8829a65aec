#pragma once

// Test-only: writes DDS files field by field, so tests and the corpus
// generator can make well-formed and deliberately broken files alike.
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace aurel_test {

constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

struct Dx10Fields {
    uint32_t dxgiFormat = 28; // R8G8B8A8_UNORM
    uint32_t dimension = 3;   // 2D
    uint32_t miscFlags = 0;   // 0x4: cube map
    uint32_t arraySize = 1;
};

struct DdsFields {
    uint32_t magic = fourCC('D', 'D', 'S', ' ');
    uint32_t headerSize = 124;
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t depth = 0;
    uint32_t mipCount = 0;
    uint32_t pixelFormatSize = 32;
    uint32_t pixelFlags = 0x4; // four-character code
    uint32_t code = 0;         // four-character code or D3DFORMAT number
    uint32_t bitCount = 0;
    uint32_t masks[4] = {0, 0, 0, 0}; // R, G, B, A
    uint32_t caps2 = 0;
    std::optional<Dx10Fields> dx10; // sets the code to "DX10"
};

inline DdsFields legacyRgba8(uint32_t width, uint32_t height) {
    DdsFields f;
    f.width = width;
    f.height = height;
    f.pixelFlags = 0x40 | 0x1; // RGB with alpha
    f.bitCount = 32;
    f.masks[0] = 0x000000ff;
    f.masks[1] = 0x0000ff00;
    f.masks[2] = 0x00ff0000;
    f.masks[3] = 0xff000000;
    return f;
}

inline std::vector<uint8_t> writeDds(const DdsFields& f, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> out(4 + 124, 0);
    auto put = [&out](size_t offset, uint32_t value) { std::memcpy(out.data() + offset, &value, 4); };
    put(0, f.magic);
    const size_t h = 4;
    put(h + 0, f.headerSize);
    put(h + 4, 0x1 | 0x2 | 0x4 | 0x1000 | (f.mipCount ? 0x20000u : 0u) | (f.depth ? 0x800000u : 0u));
    put(h + 8, f.height);
    put(h + 12, f.width);
    put(h + 20, f.depth);
    put(h + 24, f.mipCount);
    put(h + 72, f.pixelFormatSize);
    put(h + 76, f.dx10 ? 0x4u : f.pixelFlags);
    put(h + 80, f.dx10 ? fourCC('D', 'X', '1', '0') : f.code);
    put(h + 84, f.bitCount);
    for (int i = 0; i < 4; ++i)
        put(h + 88 + 4 * size_t(i), f.masks[i]);
    put(h + 104, 0x1000);
    put(h + 108, f.caps2);
    if (f.dx10) {
        const size_t d = out.size();
        out.resize(d + 20, 0);
        put(d + 0, f.dx10->dxgiFormat);
        put(d + 4, f.dx10->dimension);
        put(d + 8, f.dx10->miscFlags);
        put(d + 12, f.dx10->arraySize);
    }
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// Bytes 0, 1, 2, ... (mod 251, so no run lines up with a power of two).
inline std::vector<uint8_t> countingBytes(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i % 251);
    return bytes;
}

} // namespace aurel_test

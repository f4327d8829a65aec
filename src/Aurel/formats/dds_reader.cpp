/*
 * Turns the bytes of a DDS texture file into a TextureImage, or into a reason why that is
 * impossible. readDds runs a one-shot Reader: the headers are parsed first, fixing format, layer
 * count and where the texel data starts; then the dimensions are checked; only then are the level
 * sizes summed and the texels copied out. Each stage relies on what the earlier ones established,
 * so their order matters. The constant tables translate the ways a file may name its format into a
 * Vulkan number plus the byte size the sum needs.
 */
#include "Aurel/formats/dds_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <fmt/format.h>

namespace Aurel {

namespace {

using TarnGpu::Format;

// TarnGpu formats carry Vulkan's numbers; the reader names more of them than
// the GPU layer's enumeration does.
constexpr Format vkFormat(uint32_t value) {
    return static_cast<Format>(value);
}

constexpr uint32_t fourCC(char a, char b, char c, char d) {
    // The first character lands in the lowest byte, which matches a little-endian read of the
    // file: "DDS " becomes 0x20534444. The inner uint8_t casts keep a negative char from
    // sign-extending over the other bytes.
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

constexpr uint32_t kMagic = fourCC('D', 'D', 'S', ' ');
// Sizes in bytes. The 124 exclude the four magic bytes, so texel data begins at byte 128, or at
// 148 when a DX10 header follows.
constexpr size_t kHeaderSize = 124;
constexpr size_t kPixelFormatSize = 32;
constexpr size_t kDx10HeaderSize = 20;

// Header flags, pixel-format flags and caps of the legacy header.
constexpr uint32_t kPixelFormatAlphaPixels = 0x1;
constexpr uint32_t kPixelFormatAlpha = 0x2;
constexpr uint32_t kPixelFormatFourCC = 0x4;
constexpr uint32_t kPixelFormatRgb = 0x40;
constexpr uint32_t kPixelFormatLuminance = 0x20000;
constexpr uint32_t kCaps2CubeMap = 0x200;
constexpr uint32_t kCaps2AllFaces = 0xfc00;
constexpr uint32_t kCaps2Volume = 0x200000;

// DX10 extension header.
constexpr uint32_t kDimensionTexture1D = 2;
constexpr uint32_t kDimensionTexture2D = 3;
constexpr uint32_t kDimensionTexture3D = 4;
constexpr uint32_t kMiscTextureCube = 0x4;

// What the size calculation needs to know about a format. `compressed` decides whether
// bytesPerElement is multiplied by texels or by blocks, so the two must agree in every table row.
struct FormatInfo {
    Format format;
    uint32_t bytesPerElement; // per texel, or per 4 × 4 block when compressed
    bool compressed;
};

constexpr FormatInfo block(uint32_t vk, uint32_t bytes) {
    return {vkFormat(vk), bytes, true};
}
constexpr FormatInfo texel(uint32_t vk, uint32_t bytes) {
    return {vkFormat(vk), bytes, false};
}

// Several dxgi values may share one Vulkan format, as 87 and 88 share 44. The sRGB formats are
// reachable only through this table; the legacy tables have no rows for them.
struct DxgiFormat {
    uint32_t dxgi;
    FormatInfo info;
};

// DXGI_FORMAT values of the DX10 header and the Vulkan formats they store.
constexpr std::array kDxgiFormats{
    DxgiFormat{2, texel(109, 16)},  // R32G32B32A32_FLOAT
    DxgiFormat{3, texel(107, 16)},  // R32G32B32A32_UINT
    DxgiFormat{4, texel(108, 16)},  // R32G32B32A32_SINT
    DxgiFormat{6, texel(106, 12)},  // R32G32B32_FLOAT
    DxgiFormat{10, texel(97, 8)},   // R16G16B16A16_FLOAT
    DxgiFormat{11, texel(91, 8)},   // R16G16B16A16_UNORM
    DxgiFormat{12, texel(95, 8)},   // R16G16B16A16_UINT
    DxgiFormat{13, texel(92, 8)},   // R16G16B16A16_SNORM
    DxgiFormat{14, texel(96, 8)},   // R16G16B16A16_SINT
    DxgiFormat{16, texel(103, 8)},  // R32G32_FLOAT
    DxgiFormat{24, texel(64, 4)},   // R10G10B10A2_UNORM
    DxgiFormat{26, texel(122, 4)},  // R11G11B10_FLOAT
    DxgiFormat{28, texel(37, 4)},   // R8G8B8A8_UNORM
    DxgiFormat{29, texel(43, 4)},   // R8G8B8A8_UNORM_SRGB
    DxgiFormat{30, texel(41, 4)},   // R8G8B8A8_UINT
    DxgiFormat{31, texel(38, 4)},   // R8G8B8A8_SNORM
    DxgiFormat{32, texel(42, 4)},   // R8G8B8A8_SINT
    DxgiFormat{34, texel(83, 4)},   // R16G16_FLOAT
    DxgiFormat{35, texel(77, 4)},   // R16G16_UNORM
    DxgiFormat{41, texel(100, 4)},  // R32_FLOAT
    DxgiFormat{42, texel(98, 4)},   // R32_UINT
    DxgiFormat{43, texel(99, 4)},   // R32_SINT
    DxgiFormat{49, texel(16, 2)},   // R8G8_UNORM
    DxgiFormat{54, texel(76, 2)},   // R16_FLOAT
    DxgiFormat{56, texel(70, 2)},   // R16_UNORM
    DxgiFormat{61, texel(9, 1)},    // R8_UNORM
    DxgiFormat{71, block(133, 8)},  // BC1_UNORM
    DxgiFormat{72, block(134, 8)},  // BC1_UNORM_SRGB
    DxgiFormat{74, block(135, 16)}, // BC2_UNORM
    DxgiFormat{75, block(136, 16)}, // BC2_UNORM_SRGB
    DxgiFormat{77, block(137, 16)}, // BC3_UNORM
    DxgiFormat{78, block(138, 16)}, // BC3_UNORM_SRGB
    DxgiFormat{80, block(139, 8)},  // BC4_UNORM
    DxgiFormat{81, block(140, 8)},  // BC4_SNORM
    DxgiFormat{83, block(141, 16)}, // BC5_UNORM
    DxgiFormat{84, block(142, 16)}, // BC5_SNORM
    DxgiFormat{85, texel(4, 2)},    // B5G6R5_UNORM
    DxgiFormat{86, texel(8, 2)},    // B5G5R5A1_UNORM
    DxgiFormat{87, texel(44, 4)},   // B8G8R8A8_UNORM
    DxgiFormat{88, texel(44, 4)},   // B8G8R8X8_UNORM
    DxgiFormat{91, texel(50, 4)},   // B8G8R8A8_UNORM_SRGB
    DxgiFormat{93, texel(50, 4)},   // B8G8R8X8_UNORM_SRGB
    DxgiFormat{95, block(143, 16)}, // BC6H_UF16
    DxgiFormat{96, block(144, 16)}, // BC6H_SF16
    DxgiFormat{98, block(145, 16)}, // BC7_UNORM
    DxgiFormat{99, block(146, 16)}, // BC7_UNORM_SRGB
};

// `code` is compared as a plain number, so packed letters and small D3DFORMAT values can share one
// table: four letters give a far larger value than 113 or 116.
struct FourCCFormat {
    uint32_t code;
    FormatInfo info;
};

// Legacy four-character codes, and the D3DFORMAT numbers that writers store in
// the same field for floating-point and 16-bit formats.
constexpr std::array kFourCCFormats{
    FourCCFormat{fourCC('D', 'X', 'T', '1'), block(133, 8)},
    FourCCFormat{fourCC('D', 'X', 'T', '2'), block(135, 16)},
    FourCCFormat{fourCC('D', 'X', 'T', '3'), block(135, 16)},
    FourCCFormat{fourCC('D', 'X', 'T', '4'), block(137, 16)},
    FourCCFormat{fourCC('D', 'X', 'T', '5'), block(137, 16)},
    FourCCFormat{fourCC('A', 'T', 'I', '1'), block(139, 8)},
    FourCCFormat{fourCC('B', 'C', '4', 'U'), block(139, 8)},
    FourCCFormat{fourCC('B', 'C', '4', 'S'), block(140, 8)},
    FourCCFormat{fourCC('A', 'T', 'I', '2'), block(141, 16)},
    FourCCFormat{fourCC('B', 'C', '5', 'U'), block(141, 16)},
    FourCCFormat{fourCC('B', 'C', '5', 'S'), block(142, 16)},
    FourCCFormat{36, texel(91, 8)},    // A16B16G16R16
    FourCCFormat{110, texel(92, 8)},   // Q16W16V16U16
    FourCCFormat{111, texel(76, 2)},   // R16F
    FourCCFormat{112, texel(83, 4)},   // G16R16F
    FourCCFormat{113, texel(97, 8)},   // A16B16G16R16F
    FourCCFormat{114, texel(100, 4)},  // R32F
    FourCCFormat{115, texel(103, 8)},  // G32R32F
    FourCCFormat{116, texel(109, 16)}, // A32B32G32R32F
};

// A layout matches only when the bit count and all four masks are equal. L8A8 ends up in a
// two-channel format, with luminance in red and alpha in green.
struct MaskFormat {
    uint32_t bitCount, r, g, b, a;
    FormatInfo info;
};

// Uncompressed layouts given by channel bit masks (R, G, B, A as stored in the
// legacy pixel format). A zero alpha mask also matches "X" layouts, whose
// fourth byte is padding.
constexpr std::array kMaskFormats{
    MaskFormat{32, 0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000, texel(37, 4)}, // R8G8B8A8
    MaskFormat{32, 0x000000ff, 0x0000ff00, 0x00ff0000, 0, texel(37, 4)},          // R8G8B8X8
    MaskFormat{32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000, texel(44, 4)}, // B8G8R8A8
    MaskFormat{32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0, texel(44, 4)},          // B8G8R8X8
    MaskFormat{32, 0x000003ff, 0x000ffc00, 0x3ff00000, 0xc0000000, texel(64, 4)}, // R10G10B10A2
    MaskFormat{32, 0x3ff00000, 0x000ffc00, 0x000003ff, 0xc0000000, texel(58, 4)}, // B10G10R10A2
    MaskFormat{32, 0x0000ffff, 0xffff0000, 0, 0, texel(77, 4)},                   // R16G16
    MaskFormat{24, 0x000000ff, 0x0000ff00, 0x00ff0000, 0, texel(23, 3)},          // R8G8B8
    MaskFormat{24, 0x00ff0000, 0x0000ff00, 0x000000ff, 0, texel(30, 3)},          // B8G8R8
    MaskFormat{16, 0xf800, 0x07e0, 0x001f, 0, texel(4, 2)},                       // B5G6R5
    MaskFormat{16, 0x7c00, 0x03e0, 0x001f, 0x8000, texel(8, 2)},                  // B5G5R5A1
    MaskFormat{16, 0x00ff, 0, 0, 0xff00, texel(16, 2)},                           // L8A8
    MaskFormat{16, 0xffff, 0, 0, 0, texel(70, 2)},                                // L16
    MaskFormat{8, 0xff, 0, 0, 0, texel(9, 1)},                                    // L8
    MaskFormat{8, 0, 0, 0, 0xff, texel(9, 1)},                                    // A8, read as one channel
};

// Copies the bytes instead of casting the pointer, because the span may start at any alignment.
// The offset is not checked here: callers first make sure that the span holds offset + 4 bytes.
uint32_t readU32(std::span<const uint8_t> bytes, size_t offset) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value; // DDS is little-endian, like every platform this runs on
}

// Multiplication and addition that report overflow instead of wrapping.
bool mulChecked(uint64_t a, uint64_t b, uint64_t& out) {
    // The operands are copies, so `out` may be the same variable as one of them, as in levelSize.
    // After a false return `out` holds the wrapped value and must not be used.
    return !__builtin_mul_overflow(a, b, &out);
}
bool addChecked(uint64_t a, uint64_t b, uint64_t& out) {
    return !__builtin_add_overflow(a, b, &out);
}

// Reads one file, once: read() moves the image out, so a second call would start from leftovers.
// The span is not owned and must stay valid until read() returns; the result has its own copy of
// the texels.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> file)
        : m_file(file) {}

    std::optional<TextureImage> read() {
        if (!readHeaders() || !checkDimensions())
            return std::nullopt;
        uint64_t layerSize = 0;
        // Sums the mip chain of one layer. checkDimensions has bounded mipLevels, which keeps this
        // loop short and the shifts in levelSize below 32.
        for (uint32_t level = 0; level < m_image.mipLevels; ++level) {
            uint64_t size = 0;
            if (!levelSize(level, size) || !addChecked(layerSize, size, layerSize))
                return fail("texel data size overflows");
        }
        uint64_t total = 0;
        if (!mulChecked(layerSize, m_image.arrayLayers, total))
            return fail("texel data size overflows");
        // Cannot wrap below zero: readHeaders has verified that the file reaches at least to
        // m_dataOffset.
        const uint64_t available = m_file.size() - m_dataOffset;
        // Tested before the copy, so a header that promises huge dimensions neither causes reads
        // past the span nor an allocation for them. Surplus bytes after the last level are
        // ignored.
        if (total > available)
            return fail(fmt::format("file is truncated: {} bytes of texel data expected, {} present", total,
                                    available));
        const auto* first = m_file.data() + m_dataOffset;
        m_image.data.assign(first, first + total);
        return std::move(m_image);
    }

    const std::string& error() const { return m_error; }

private:
    // `fail` and `failed` both store the reason and differ only in what they return: an empty
    // optional for read(), or a false from the checking steps that read() turns into one.
    std::nullopt_t fail(std::string reason) {
        m_error = std::move(reason);
        return std::nullopt;
    }

    bool failed(std::string reason) {
        m_error = std::move(reason);
        return false;
    }

    bool readHeaders() {
        if (m_file.size() < 4 + kHeaderSize)
            return failed("file is too short for a DDS header");
        if (readU32(m_file, 0) != kMagic)
            return failed("not a DDS file");
        const auto header = m_file.subspan(4, kHeaderSize);
        if (readU32(header, 0) != kHeaderSize || readU32(header, 72) != kPixelFormatSize)
            return failed("header sizes are not those of a DDS file");

        m_image.height = readU32(header, 8);
        m_image.width = readU32(header, 12);
        const uint32_t depth = readU32(header, 20);
        // A file without a mip chain may store 0 here; its base level still exists, so it counts
        // as one.
        m_image.mipLevels = std::max(1u, readU32(header, 24));
        const uint32_t pixelFlags = readU32(header, 76);
        const uint32_t code = readU32(header, 80);
        const uint32_t caps2 = readU32(header, 108);
        // Set before the DX10 branch, because readDx10Header starts from this offset and moves it
        // on.
        m_dataOffset = 4 + kHeaderSize;

        // Format, cube flag and array size now come from the extension header; of the legacy
        // fields only width, height, depth and mip count still matter. The test precedes the
        // general lookup because kFourCCFormats has no row for this code and would reject it.
        if ((pixelFlags & kPixelFormatFourCC) && code == fourCC('D', 'X', '1', '0'))
            return readDx10Header(depth);

        if (pixelFlags & kPixelFormatFourCC) {
            const auto* match = std::find_if(kFourCCFormats.begin(), kFourCCFormats.end(),
                                             [&](const FourCCFormat& f) { return f.code == code; });
            if (match == kFourCCFormats.end())
                return failed(fmt::format("unknown four-character code 0x{:08x}", code));
            m_format = match->info;
        } else if (pixelFlags & (kPixelFormatRgb | kPixelFormatLuminance | kPixelFormatAlpha)) {
            const uint32_t bitCount = readU32(header, 84);
            const uint32_t r = readU32(header, 88), g = readU32(header, 92), b = readU32(header, 96);
            // Without an alpha flag the stored alpha mask is ignored and counts as 0. A 32-bit
            // file with masks ff0000, ff00 and ff and no such flag therefore matches the B8G8R8X8
            // row, whatever its fourth mask holds.
            const uint32_t a =
                (pixelFlags & (kPixelFormatAlphaPixels | kPixelFormatAlpha)) ? readU32(header, 100) : 0;
            const auto* match =
                std::find_if(kMaskFormats.begin(), kMaskFormats.end(), [&](const MaskFormat& f) {
                    return f.bitCount == bitCount && f.r == r && f.g == g && f.b == b && f.a == a;
                });
            if (match == kMaskFormats.end())
                return failed(fmt::format("unknown uncompressed layout ({} bits, masks {:x} {:x} {:x} {:x})",
                                          bitCount, r, g, b, a));
            m_format = match->info;
        } else {
            return failed("pixel format names neither a code nor channel masks");
        }
        m_image.format = m_format.format;

        if ((caps2 & kCaps2CubeMap) && (caps2 & kCaps2Volume))
            return failed("a texture cannot be both a cube map and a volume");
        if (caps2 & kCaps2CubeMap) {
            // The layer count below assumes six faces, so a partial cube is refused rather than
            // read with layers missing.
            if ((caps2 & kCaps2AllFaces) != kCaps2AllFaces)
                return failed("cube maps without all six faces are not supported");
            m_image.cubeMap = true;
            m_image.arrayLayers = 6;
        }
        // The depth field counts only for volumes; elsewhere it is ignored, and 1 keeps it out of
        // the size. On this path arrayLayers is assigned only for cube maps and otherwise keeps
        // the value TextureImage starts with.
        m_image.depth = (caps2 & kCaps2Volume) ? depth : 1;
        return true;
    }

    bool readDx10Header(uint32_t depth) {
        if (m_file.size() - m_dataOffset < kDx10HeaderSize)
            return failed("file is too short for the DX10 header");
        const auto header = m_file.subspan(m_dataOffset, kDx10HeaderSize);
        m_dataOffset += kDx10HeaderSize;
        const uint32_t dxgi = readU32(header, 0);
        const uint32_t dimension = readU32(header, 4);
        const uint32_t misc = readU32(header, 8);
        const uint32_t arraySize = readU32(header, 12);

        const auto* match = std::find_if(kDxgiFormats.begin(), kDxgiFormats.end(),
                                         [&](const DxgiFormat& f) { return f.dxgi == dxgi; });
        if (match == kDxgiFormats.end())
            return failed(fmt::format("unsupported DXGI format {}", dxgi));
        m_format = match->info;
        m_image.format = m_format.format;

        if (arraySize == 0)
            return failed("array size is 0");
        switch (dimension) {
        case kDimensionTexture1D:
            // One-dimensional textures ignore the stored height and then share the 2D handling,
            // arrays included.
            m_image.height = 1;
            [[fallthrough]];
        case kDimensionTexture2D:
            m_image.depth = 1;
            m_image.arrayLayers = arraySize;
            if (misc & kMiscTextureCube) {
                // arraySize counts whole cubes here, so 2 becomes 12 layers. The comparison with a
                // sixth of the limit comes before the multiplication, which could otherwise wrap
                // in 32 bits and slip under the limit.
                if (arraySize > kMaxDdsArrayLayers / 6)
                    return failed(fmt::format("{} cube maps are more than the limit", arraySize));
                m_image.cubeMap = true;
                m_image.arrayLayers = arraySize * 6;
            }
            return true;
        case kDimensionTexture3D:
            if (arraySize != 1)
                return failed("volume textures cannot be arrays");
            m_image.depth = depth;
            return true;
        default:
            return failed(fmt::format("unknown resource dimension {}", dimension));
        }
    }

    bool checkDimensions() {
        const auto& i = m_image;
        if (i.width == 0 || i.height == 0 || i.depth == 0)
            return failed(fmt::format("zero dimension ({} × {} × {})", i.width, i.height, i.depth));
        if (i.width > kMaxDdsDimension || i.height > kMaxDdsDimension || i.depth > kMaxDdsDepth)
            return failed(
                fmt::format("dimensions {} × {} × {} are above the limit", i.width, i.height, i.depth));
        if (i.arrayLayers > kMaxDdsArrayLayers)
            return failed(fmt::format("{} array layers are above the limit", i.arrayLayers));
        if (i.cubeMap && i.width != i.height)
            return failed("cube map faces are not square");
        const uint32_t largest = std::max({i.width, i.height, i.depth});
        // Halving until the largest side is 1 gives bit_width levels: 256 has 9, and 5 has 3 (5,
        // 2, 1). Shorter sides simply stay at 1, so only the largest one matters.
        const uint32_t possibleLevels = uint32_t(std::bit_width(largest));
        if (i.mipLevels > possibleLevels)
            return failed(fmt::format("{} mip levels for a largest dimension of {}", i.mipLevels, largest));
        return true;
    }

    // Bytes of one level over all its depth slices, with rows tightly packed; false on overflow.
    // Sides never shrink below 1, and partial blocks count as whole ones. A 10 × 6 BC1 image at
    // level 1 is 5 × 3 texels, which rounds up to 2 × 1 blocks, or 16 bytes.
    bool levelSize(uint32_t level, uint64_t& size) const {
        uint64_t w = std::max(1u, m_image.width >> level), h = std::max(1u, m_image.height >> level),
                 d = std::max(1u, m_image.depth >> level);
        if (m_format.compressed) {
            w = (w + 3) / 4;
            h = (h + 3) / 4;
        }
        return mulChecked(w, h, size) && mulChecked(size, d, size) &&
               mulChecked(size, m_format.bytesPerElement, size);
    }

    std::span<const uint8_t> m_file;
    size_t m_dataOffset = 0;
    FormatInfo m_format{};
    TextureImage m_image;
    std::string m_error;
};

} // namespace

// `error` may be null and is written only on failure; after a success it keeps what it held
// before.
std::optional<TextureImage> readDds(std::span<const uint8_t> file, std::string* error) {
    Reader reader(file);
    auto image = reader.read();
    if (!image && error)
        *error = reader.error();
    return image;
}

} // namespace Aurel

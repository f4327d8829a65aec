/*
 * Checks Aurel::readDds by building DDS files in memory and comparing the decoded image with what
 * went in. Each test fills a DdsFields, turns it and a payload into bytes with writeDds and passes
 * those bytes to readDds, so nothing touches the disk. The accepting tests cover mip chains,
 * arrays, cubes, volumes and formats; the last test breaks headers and looks for a fragment of the
 * error text. Payload sizes are worked out by hand, so a reader that miscounts levels, layers or
 * blocks refuses the file or returns the wrong size.
 */
#include "Aurel/formats/dds_reader.h"
#include "dds_writer.h"

#include <gtest/gtest.h>

namespace {

using aurel_test::countingBytes;
using aurel_test::DdsFields;
using aurel_test::Dx10Fields;
using aurel_test::fourCC;
using aurel_test::writeDds;
using TarnGpu::Format;

TEST(DdsReader, Bc1WithMipLevelsReadsBackExactly) {
    DdsFields f;
    f.width = 8;
    f.height = 8;
    // Four levels are the whole chain for 8×8, down to 1×1. The two smallest levels still cost a
    // full block each.
    f.mipCount = 4;
    f.code = fourCC('D', 'X', 'T', '1');
    // 8×8, 4×4, 2×2 and 1×1 texels are 4, 1, 1 and 1 blocks of 8 bytes.
    const auto payload = countingBytes(7 * 8);
    std::string error;
    auto image = Aurel::readDds(writeDds(f, payload), &error);
    // ASSERT rather than EXPECT, because the lines below dereference the image; on failure the
    // reader's own message is printed.
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->format, Format::BC1_RGBA_UNORM_BLOCK);
    EXPECT_EQ(image->width, 8u);
    EXPECT_EQ(image->height, 8u);
    EXPECT_EQ(image->depth, 1u);
    EXPECT_EQ(image->mipLevels, 4u);
    EXPECT_EQ(image->arrayLayers, 1u);
    EXPECT_FALSE(image->cubeMap);
    // Equality with the payload also shows that the blocks come back still compressed and without
    // the header.
    EXPECT_EQ(image->data, payload);
}

TEST(DdsReader, Rgba8ArrayWithMipLevelsKeepsLayerThenLevelOrder) {
    // 4×2 texels, three levels (4×2, 2×1, 1×1), three layers; every texel
    // spells out its layer, level, x and y.
    std::vector<uint8_t> payload;
    // The nesting is the expected file order: layer outermost, then level, then rows. At level 2
    // the height 2 >> 2 would be 0 and is raised to 1, while the width 4 >> 2 is already 1.
    for (uint8_t layer = 0; layer < 3; ++layer)
        for (uint8_t level = 0; level < 3; ++level)
            for (uint8_t y = 0; y < std::max(1, 2 >> level); ++y)
                for (uint8_t x = 0; x < (4 >> level); ++x)
                    payload.insert(payload.end(), {layer, level, x, y});
    // Guards the hand-made payload itself: 8, 2 and 1 texels of 4 bytes make 32 + 8 + 4 = 44 bytes
    // per layer.
    ASSERT_EQ(payload.size(), 3u * (32 + 8 + 4));
    DdsFields f;
    f.width = 4;
    f.height = 2;
    f.mipCount = 3;
    f.dx10 = Dx10Fields{.dxgiFormat = 28, .arraySize = 3};
    auto image = Aurel::readDds(writeDds(f, payload));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format, Format::R8G8B8A8_UNORM);
    EXPECT_EQ(image->mipLevels, 3u);
    EXPECT_EQ(image->arrayLayers, 3u);
    EXPECT_EQ(image->data, payload);
    // Layer 2, level 1, texel (1, 0) sits after two whole layers and level 0.
    const size_t offset = 2 * 44 + 32 + 4;
    // The offset is 124: 88 bytes for two layers, 32 for level 0 and 4 for texel (0, 0) of level
    // 1. This pins the layout by hand, apart from the loops that built the payload.
    EXPECT_EQ(std::vector<uint8_t>(image->data.begin() + offset, image->data.begin() + offset + 4),
              (std::vector<uint8_t>{2, 1, 1, 0}));
}

TEST(DdsReader, FormatsOfLegacyAndExtendedHeaders) {
    struct Case {
        const char* name;
        DdsFields fields;
        Format format;
        uint32_t bytesPerTexelOrBlock;
        bool compressed;
    };
    // Only the code is set. Width and height keep their DdsFields defaults, and the size
    // calculation in the loop below holds only while those are 4×4.
    auto legacy = [](uint32_t code) {
        DdsFields f;
        f.code = code;
        return f;
    };
    auto dx10 = [](uint32_t dxgi) {
        DdsFields f;
        f.dx10 = Dx10Fields{.dxgiFormat = dxgi};
        return f;
    };
    DdsFields bgra = aurel_test::legacyRgba8(4, 4);
    // Swapping the first and third masks turns the RGBA layout into BGRA.
    std::swap(bgra.masks[0], bgra.masks[2]);
    // Copied after the swap, so it inherits the BGRA masks. Without its alpha mask it is still
    // expected to map to the same four-channel format.
    DdsFields bgrx = bgra;
    bgrx.pixelFlags = 0x40;
    bgrx.masks[3] = 0;
    // Some rows meet on purpose: ATI1 and BC4 both give Format(139), ATI2 and BC5 both give
    // Format(141), so a legacy code and an extended header must lead to the same result.
    const Case cases[] = {
        {"DXT1", legacy(fourCC('D', 'X', 'T', '1')), Format::BC1_RGBA_UNORM_BLOCK, 8, true},
        {"DXT3", legacy(fourCC('D', 'X', 'T', '3')), Format(135), 16, true},
        {"DXT5", legacy(fourCC('D', 'X', 'T', '5')), Format::BC3_UNORM_BLOCK, 16, true},
        {"ATI1", legacy(fourCC('A', 'T', 'I', '1')), Format(139), 8, true},
        {"ATI2", legacy(fourCC('A', 'T', 'I', '2')), Format(141), 16, true},
        {"A16B16G16R16F", legacy(113), Format::R16G16B16A16_SFLOAT, 8, false},
        {"masks RGBA8", aurel_test::legacyRgba8(4, 4), Format::R8G8B8A8_UNORM, 4, false},
        {"masks BGRA8", bgra, Format::B8G8R8A8_UNORM, 4, false},
        {"masks BGRX8", bgrx, Format::B8G8R8A8_UNORM, 4, false},
        {"BC1 sRGB", dx10(72), Format(134), 8, true},
        {"BC4", dx10(80), Format(139), 8, true},
        {"BC5", dx10(83), Format(141), 16, true},
        {"BC6H", dx10(95), Format(143), 16, true},
        {"BC7", dx10(98), Format::BC7_UNORM_BLOCK, 16, true},
        {"BC7 sRGB", dx10(99), Format(146), 16, true},
        {"RGBA8 sRGB", dx10(29), Format::R8G8B8A8_SRGB, 4, false},
        {"BGRA8", dx10(87), Format::B8G8R8A8_UNORM, 4, false},
        {"RGBA32F", dx10(2), Format::R32G32B32A32_SFLOAT, 16, false},
    };
    // The payload is exactly as long as the format needs: 8 bytes for DXT1, 16 × 4 = 64 for RGBA8,
    // 16 × 16 = 256 for RGBA32F. Passing at that size and failing one byte below it pins the size
    // computation from both sides.
    for (const auto& c : cases) {
        // 4×4 texels: one block, or sixteen texels.
        const size_t size = c.compressed ? c.bytesPerTexelOrBlock : 16 * c.bytesPerTexelOrBlock;
        std::string error;
        auto image = Aurel::readDds(writeDds(c.fields, countingBytes(size)), &error);
        ASSERT_TRUE(image) << c.name << ": " << error;
        EXPECT_EQ(image->format, c.format) << c.name;
        EXPECT_EQ(image->data.size(), size) << c.name;
        // One byte less is a truncated file.
        EXPECT_FALSE(Aurel::readDds(writeDds(c.fields, countingBytes(size - 1)))) << c.name;
    }
}

TEST(DdsReader, CubeMapsVolumesAndOddSizes) {
    // A legacy cube with all six faces, each 4×4 RGBA8 with 3 levels.
    DdsFields cube = aurel_test::legacyRgba8(4, 4);
    cube.mipCount = 3;
    cube.caps2 = 0x200 | 0xfc00;
    // Each face holds 16 + 4 + 1 texels of 4 bytes, 84 bytes, so six faces need 504.
    auto image = Aurel::readDds(writeDds(cube, countingBytes(6 * (64 + 16 + 4))));
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->cubeMap);
    // Faces are reported as array layers, so a single cube has six.
    EXPECT_EQ(image->arrayLayers, 6u);

    // A cube array of two cubes in the DX10 header.
    DdsFields cubes;
    // The array size in the header counts cubes, not faces: 2 × 6 = 12 layers, each one 8-byte
    // block.
    cubes.dx10 = Dx10Fields{.dxgiFormat = 71, .miscFlags = 0x4, .arraySize = 2};
    image = Aurel::readDds(writeDds(cubes, countingBytes(12 * 8)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->arrayLayers, 12u);

    // A 4×4×4 volume with 3 levels: 64 + 8 + 1 texels.
    DdsFields volume = aurel_test::legacyRgba8(4, 4);
    volume.depth = 4;
    volume.mipCount = 3;
    volume.caps2 = 0x200000;
    // Depth halves along with width and height, unlike array layers, which keep their count at
    // every level: 4³ + 2³ + 1³ = 73 texels of 4 bytes.
    image = Aurel::readDds(writeDds(volume, countingBytes(73 * 4)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->depth, 4u);
    EXPECT_EQ(image->data.size(), 73u * 4);

    // BC7 of 5×3 texels still takes whole blocks: 2 × 1 blocks.
    DdsFields odd;
    odd.width = 5;
    odd.height = 3;
    odd.dx10 = Dx10Fields{.dxgiFormat = 98};
    // Width 5 rounds up to 2 blocks and height 3 to 1, so 2 × 1 × 16 = 32 bytes.
    image = Aurel::readDds(writeDds(odd, countingBytes(32)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->data.size(), 32u);

    // Bytes after the last level are ignored.
    image = Aurel::readDds(writeDds(odd, countingBytes(40)));
    ASSERT_TRUE(image);
    // Of the 40 bytes supplied, the 8 surplus ones are cut off and not handed on in the image
    // data.
    EXPECT_EQ(image->data.size(), 32u);
}

TEST(DdsReader, BrokenHeadersFailWithAReason) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const char* reason;
    };
    // Applies one change to a 4×4 RGBA8 file. The default payload of 64 bytes is exactly what the
    // unchanged header needs, so a failure comes from the change and not from missing data.
    auto with = [](auto change, size_t payload = 64) {
        DdsFields f = aurel_test::legacyRgba8(4, 4);
        change(f);
        return writeDds(f, countingBytes(payload));
    };
    auto valid = with([](DdsFields&) {});
    // Each reason is a fragment of the expected message, which ties a case to the check that
    // should catch it. For example, 4×4 allows three levels (4, 2, 1), so a count of four must be
    // refused as a mip level error before the payload length matters.
    std::vector<Case> cases = {
        {"empty", {}, "too short"},
        {"header cut", std::vector<uint8_t>(valid.begin(), valid.begin() + 100), "too short"},
        {"magic", with([](DdsFields& f) { f.magic = fourCC('P', 'N', 'G', ' '); }), "not a DDS"},
        {"header size", with([](DdsFields& f) { f.headerSize = 4096; }), "header sizes"},
        {"zero width", with([](DdsFields& f) { f.width = 0; }), "zero dimension"},
        {"zero height", with([](DdsFields& f) { f.height = 0; }), "zero dimension"},
        {"zero depth", with([](DdsFields& f) { f.caps2 = 0x200000; }), "zero dimension"},
        {"huge width", with([](DdsFields& f) { f.width = 0x80000000u; }), "above the limit"},
        {"huge depth", with([](DdsFields& f) { f.caps2 = 0x200000, f.depth = 0xffffffffu; }),
         "above the limit"},
        {"too many levels", with([](DdsFields& f) { f.mipCount = 4; }), "mip levels"},
        {"unknown code", with([](DdsFields& f) { f.pixelFlags = 0x4, f.code = fourCC('Z', 'Z', 'Z', 'Z'); }),
         "four-character code"},
        {"unknown masks", with([](DdsFields& f) { f.bitCount = 24; }), "uncompressed layout"},
        {"no format", with([](DdsFields& f) { f.pixelFlags = 0; }), "neither"},
        {"partial cube", with([](DdsFields& f) { f.caps2 = 0x200 | 0x400; }), "six faces"},
        {"cube and volume", with([](DdsFields& f) { f.caps2 = 0x200 | 0xfc00 | 0x200000; }), "both"},
        {"non-square cube", with([](DdsFields& f) { f.width = 2, f.caps2 = 0x200 | 0xfc00; }), "square"},
        {"unknown DXGI", with([](DdsFields& f) { f.dx10 = Dx10Fields{.dxgiFormat = 27}; }), "DXGI format"},
        {"array size 0", with([](DdsFields& f) { f.dx10 = Dx10Fields{.arraySize = 0}; }), "array size"},
        {"huge cube array",
         with([](DdsFields& f) { f.dx10 = Dx10Fields{.miscFlags = 4, .arraySize = 0xffffffffu}; }),
         "cube maps"},
        {"huge array", with([](DdsFields& f) { f.dx10 = Dx10Fields{.arraySize = 0x40000000u}; }),
         "array layers"},
        {"volume array", with([](DdsFields& f) { f.dx10 = Dx10Fields{.dimension = 4, .arraySize = 2}; }),
         "arrays"},
        {"unknown dimension", with([](DdsFields& f) { f.dx10 = Dx10Fields{.dimension = 9}; }), "dimension"},
        {"payload short", with([](DdsFields&) {}, 63), "truncated"},
        // Largest allowed sizes: 16384² RGBA32F × 2048 layers is 8 TiB, far past the file.
        {"largest sizes", with([](DdsFields& f) {
             // One level of these sizes takes 2^43 bytes. In 32-bit arithmetic that wraps to 0 and
             // the 64-byte payload would look sufficient, so the size has to be computed in 64
             // bits.
             f.width = f.height = 16384;
             f.dx10 = Dx10Fields{.dxgiFormat = 2, .arraySize = 2048};
         }),
         "truncated"},
    };
    // A DX10 header cut short.
    auto dx10 = with([](DdsFields& f) { f.dx10 = Dx10Fields{}; }, 0);
    // The file was written with an empty payload, so dropping its last four bytes cuts into the
    // DX10 header itself.
    cases.push_back({"DX10 header cut", std::vector<uint8_t>(dx10.begin(), dx10.end() - 4), "DX10 header"});

    for (const auto& c : cases) {
        std::string error;
        // EXPECT keeps the loop going, so one wrongly accepted header does not hide the cases
        // after it.
        EXPECT_FALSE(Aurel::readDds(c.file, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

} // namespace

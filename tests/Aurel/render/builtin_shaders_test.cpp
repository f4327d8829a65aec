/*
 * Checks the shader files built into the renderer and a few small helpers that choose sample
 * counts and compute texture sizes. The shader tests fetch code by path, confirm that it is SPIR-V
 * the introspection can read, and compare the interface of the composition programs with what
 * their pass binds. The helper tests are tables of inputs and expected results. None of them
 * creates a device, so a mismatch shows up here before anything is drawn.
 */
#include "Aurel/render/builtin_shaders.h"
#include "Aurel/render/render_algorithm.h"
#include "Aurel/render/storage/texture_storage.h"
#include "Aurel/formats/shader_introspection.h"

#include <gtest/gtest.h>
#include <system_error>

namespace {

using Aurel::Render::builtinShaderCode;

TEST(BuiltinShadersTest, EveryFileIsSpirVTheIntrospectionReads) {
    const auto paths = Aurel::Render::builtinShaderPaths();
    // Pins the number of files: five composition programs with a vertex and a fragment shader
    // each, and the null pair, make 12. Adding or dropping a shader means changing this number.
    EXPECT_EQ(paths.size(), 12u);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const std::vector<uint32_t> code = builtinShaderCode(path);
        // Has to be fatal, because `front` on an empty vector is undefined.
        ASSERT_FALSE(code.empty());
        // The SPIR-V magic number as the first word; code loaded with the wrong byte order would
        // not match.
        EXPECT_EQ(code.front(), 0x07230203u);
        EXPECT_TRUE(Aurel::introspectShaderModule(code, true).has_value());
    }
}

TEST(BuiltinShadersTest, LeadingAndTrailingSlashesAreIgnored) {
    const auto plain = builtinShaderCode("shaders/null.frag.spv");
    for (const char* path : {"/shaders/null.frag.spv", "shaders/null.frag.spv/", "//shaders/null.frag.spv//"})
        EXPECT_EQ(builtinShaderCode(path), plain) << path;
    // Guards the comparisons above: they would also hold if each path returned the same code.
    EXPECT_NE(builtinShaderCode("shaders/null.vert.spv"), plain);
}

TEST(BuiltinShadersTest, AMissingFileIsNoSuchFileNamingThePath) {
    // Covers a name that does not exist, one without its .spv ending, two that come down to
    // nothing once slashes are ignored, and a folder instead of a file.
    for (const char* path : {"shaders/overlay.vert.spv", "shaders/null.vert", "", "/", "shaders/stereo"}) {
        SCOPED_TRACE(path);
        try {
            builtinShaderCode(path);
            // Reached when nothing was thrown. It does not end the test, so the remaining paths
            // are still tried; an exception of another type is not caught here and fails the test.
            ADD_FAILURE() << "no exception";
        } catch (const std::system_error& error) {
            // The error text must contain the path as the caller gave it, slashes included. For
            // the empty path the search succeeds trivially, so there the code is the real check.
            EXPECT_EQ(error.code(), std::make_error_code(std::errc::no_such_file_or_directory));
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos);
        }
    }
}

// What the composition pass binds: the stereo image at set 0, binding 0, and
// the composition constants as push constants, all 24 bytes of them (the
// floating window's bands among them); no vertex input.
TEST(BuiltinShadersTest, TheCompositionShadersHaveTheExpectedInterface) {
    const struct {
        const char* program;
        uint32_t pushConstantBytes;
    } programs[] = {{"stereo-fsq", 24},
                    {"anaglyph-fsq", 24},
                    {"top-bottom-fsq", 24},
                    {"row-interleaved-fsq", 24},
                    {"anaglyph-dubois-fsq", 24}};
    for (const auto& [program, pushConstantBytes] : programs) {
        SCOPED_TRACE(program);
        const std::string base = std::string("shaders/stereo/") + program;
        const auto vertex = Aurel::introspectShaderModule(builtinShaderCode(base + ".vert.spv"), true);
        // Fatal, as the checks after it read through the optional; the same holds for the sizes
        // asserted before an element is indexed.
        ASSERT_TRUE(vertex.has_value());
        // The pass draws without vertex buffers, so a shader that declared an input would have
        // nothing to read.
        EXPECT_TRUE(vertex->inputVariables.empty());
        const auto fragment = Aurel::introspectShaderModule(builtinShaderCode(base + ".frag.spv"), false);
        ASSERT_TRUE(fragment.has_value());
        ASSERT_EQ(fragment->descriptorSets.size(), 1u);
        EXPECT_EQ(fragment->descriptorSets[0].set, 0u);
        ASSERT_EQ(fragment->descriptorSets[0].bindings.size(), 1u);
        EXPECT_EQ(fragment->descriptorSets[0].bindings[0].binding, 0u);
        EXPECT_EQ(fragment->descriptorSets[0].bindings[0].type,
                  TarnGpu::ResourceBindingType::CombinedImageSampler);
        ASSERT_EQ(fragment->pushConstantRanges.size(), 1u);
        // One range starting at 0, as large as the constants: a shader block of another size would
        // no longer match what the pass pushes.
        EXPECT_EQ(fragment->pushConstantRanges[0].offset, 0u);
        EXPECT_EQ(fragment->pushConstantRanges[0].size, pushConstantBytes);
    }
}

TEST(SampleCountNegotiationTest, TakesTheLargestSupportedCountNotAboveTheRequest) {
    using S = Aurel::RenderAlgorithm::SamplesCount;
    struct Case {
        S requested;
        uint32_t supported;
        S expected;
    };
    // `supported` has one bit per count, bit n standing for 2^n samples. A request for 16 with
    // 0b0101 finds 1 and 4 and takes 4; a request for 2 with 0b1100 finds nothing at or below it
    // and comes back unchanged.
    for (const Case& c : {Case{S::Samples4, 0b011, S::Samples2}, Case{S::Samples4, 0b001, S::Samples4},
                          Case{S::Samples1, 0b000, S::Samples1}, Case{S::Samples8, 0b1111, S::Samples8},
                          Case{S::Samples16, 0b0101, S::Samples4}, Case{S::Samples64, 0x7f, S::Samples64},
                          Case{S::Samples2, 0b1100, S::Samples2}}) {
        EXPECT_EQ(Aurel::negotiateSampleCount(c.requested, c.supported), c.expected)
            << uint32_t(c.requested) << " of " << c.supported;
    }
}

TEST(TexelSizeTest, UncompressedColourFormatsAndTheRest) {
    using F = TarnGpu::Format;
    // Bytes per texel is channels times channel size, for example 3 * 4 = 12 for three 32-bit
    // floats. The last two lines pin the answer for block-compressed and depth formats, which is 1
    // and not a real size.
    EXPECT_EQ(Aurel::Render::texelSize(F::R8_UNORM), 1u);
    EXPECT_EQ(Aurel::Render::texelSize(F::R8G8_UNORM), 2u);
    EXPECT_EQ(Aurel::Render::texelSize(F(23)), 3u); // R8G8B8_UNORM
    EXPECT_EQ(Aurel::Render::texelSize(F::R8G8B8A8_UNORM), 4u);
    EXPECT_EQ(Aurel::Render::texelSize(F::B8G8R8A8_SRGB), 4u);
    EXPECT_EQ(Aurel::Render::texelSize(F(84)), 6u); // R16G16B16_UNORM
    EXPECT_EQ(Aurel::Render::texelSize(F::R16G16B16A16_SFLOAT), 8u);
    EXPECT_EQ(Aurel::Render::texelSize(F::R32_SFLOAT), 4u);
    EXPECT_EQ(Aurel::Render::texelSize(F::R32G32_SFLOAT), 8u);
    EXPECT_EQ(Aurel::Render::texelSize(F::R32G32B32_SFLOAT), 12u);
    EXPECT_EQ(Aurel::Render::texelSize(F::R32G32B32A32_SFLOAT), 16u);
    EXPECT_EQ(Aurel::Render::texelSize(F::BC7_UNORM_BLOCK), 1u);
    EXPECT_EQ(Aurel::Render::texelSize(F::D32_SFLOAT), 1u);
}

// Block-compressed levels count whole 4x4 blocks, down to the 1x1 level.
TEST(LevelByteSizeTest, CompressedLevelsAreWholeBlocks) {
    using F = TarnGpu::Format;
    struct Case {
        F format;
        uint32_t width, height, depth;
        uint64_t bytes;
    };
    // Sides are rounded up to blocks: 5x4 is 2 * 1 blocks of 8 bytes, 16, and a 2x2 level still
    // takes one whole block. Depth multiplies the result: 16x4x2 is 4 * 1 * 2 blocks, 64 bytes.
    // Uncompressed levels are texels times size, 3 * 2 * 2 * 16 = 192.
    for (const Case& c :
         {Case{F::BC1_RGBA_UNORM_BLOCK, 8, 8, 1, 32}, Case{F::BC1_RGBA_UNORM_BLOCK, 2, 2, 1, 8},
          Case{F(131), 5, 4, 1, 16} /* BC1_RGB: two blocks across */, Case{F::BC3_UNORM_BLOCK, 8, 8, 1, 64},
          Case{F::BC7_UNORM_BLOCK, 1, 1, 1, 16}, Case{F(139), 16, 4, 2, 64} /* BC4: 8 bytes a block */,
          Case{F::R8G8B8A8_UNORM, 8, 8, 1, 256}, Case{F::R32G32B32A32_SFLOAT, 3, 2, 2, 192}}) {
        EXPECT_EQ(Aurel::Render::levelByteSize(c.format, c.width, c.height, c.depth), c.bytes)
            << uint32_t(c.format) << " " << c.width << "x" << c.height << "x" << c.depth;
    }
}

} // namespace

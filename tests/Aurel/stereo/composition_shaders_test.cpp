#include "Aurel/render/builtin_shaders.h"
#include "Aurel/stereo/composition_plan.h"
#include "TarnGpu/device.h"
#include "dubois_reference.h"
#include "gpu_test_support.h"

#include <cstdlib>

namespace {

using namespace TarnGpu;
using Aurel::Render::CompositionConstants;
using gpu_test::Rgba;

// Eye colours as 8-bit values; every channel differs, so a swapped or mixed-up
// eye shows.
constexpr Rgba kLeftEye{200, 100, 50, 255};
constexpr Rgba kRightEye{40, 80, 240, 255};

std::array<float, 4> unorm(const Rgba& c, float alpha) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha};
}

using aurel_test::duboisAnaglyph;
using aurel_test::plainAnaglyph;

bool near(const Rgba& a, const Rgba& b, int tolerance = 1) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

// The built-in full-screen passes over a two-layer stereo image whose layers
// hold the two eye colours: the stereo pass shows the layer its push constant
// names; the passes that show both eyes take the left eye from the layer they
// are given and the right eye from the other one.
class CompositionShadersTest : public gpu_test::GpuTest {
protected:
    static constexpr uint32_t kSize = 8;
    // As the stereo algorithm declares it: CompositionConstants, 24 bytes.
    static constexpr PushConstantRange kLayerConstant{
        .offset = 0, .size = sizeof(CompositionConstants), .shaderStages = ShaderStageFlagBits::FragmentBit};

    void SetUp() override {
        GpuTest::SetUp();
        stereo = device.createTexture(
            {.type = TextureType::TextureType2D,
             .format = Format::R8G8B8A8_UNORM,
             .extent = {4, 4, 1},
             .arrayLayers = 2,
             .usage = TextureUsageFlagBits::SampledBit | TextureUsageFlagBits::TransferDstBit});
        submitAndWait([this](CommandRecorder& recorder) {
            const TextureSubresourceRange all{.aspectMask = TextureAspectFlagBits::ColorBit};
            recorder.textureMemoryBarrier({.dstStages = PipelineStageFlagBit::TransferBit,
                                           .dstMask = AccessFlagBit::TransferWriteBit,
                                           .newLayout = TextureLayout::TransferDstOptimal,
                                           .texture = stereo,
                                           .range = all});
            for (uint32_t layer = 0; layer < 2; ++layer)
                recorder.clearColorTexture({.texture = stereo,
                                            .clearValue = {.float32 = layer == 0 ? kLeft : kRight},
                                            .ranges = {{.aspectMask = TextureAspectFlagBits::ColorBit,
                                                        .baseArrayLayer = layer,
                                                        .layerCount = 1}}});
            recorder.textureMemoryBarrier({.srcStages = PipelineStageFlagBit::TransferBit,
                                           .srcMask = AccessFlagBit::TransferWriteBit,
                                           .dstStages = PipelineStageFlagBit::FragmentShaderBit,
                                           .dstMask = AccessFlagBit::ShaderReadBit,
                                           .oldLayout = TextureLayout::TransferDstOptimal,
                                           .newLayout = TextureLayout::ShaderReadOnlyOptimal,
                                           .texture = stereo,
                                           .range = all});
        });
        stereoView = stereo.createView({.viewType = ViewType::ViewType2DArray});
        sampler = device.createSampler();
        setLayout = device.createBindGroupLayout(
            {.bindings = {{.binding = 0,
                           .resourceType = ResourceBindingType::CombinedImageSampler,
                           .shaderStages = ShaderStageFlagBits::FragmentBit}}});
        layout = device.createPipelineLayout(
            {.bindGroupLayouts = {setLayout}, .pushConstantRanges = {kLayerConstant}});
        bindGroup = device.createBindGroup(
            {.layout = setLayout,
             .resources = {{.binding = 0,
                            .resource = {.type = ResourceBindingType::CombinedImageSampler,
                                         .textureView = stereoView,
                                         .sampler = sampler}}}});
        target = device.createTexture(
            {.format = Format::R8G8B8A8_UNORM,
             .extent = {kSize, kSize, 1},
             .usage = TextureUsageFlagBits::ColorAttachmentBit | TextureUsageFlagBits::TransferSrcBit});
        targetView = target.createView();
        readback = device.createBuffer({.size = kSize * kSize * 4,
                                        .usage = BufferUsageFlagBits::TransferDstBit,
                                        .memoryUsage = MemoryUsage::GpuToCpu});
    }

    void TearDown() override {
        bindGroup = {};
        layout = {};
        setLayout = {};
        sampler = {};
        stereoView = {};
        stereo = {};
        targetView = {};
        target = {};
        readback = {};
        vertex = {};
        fragment = {};
        GpuTest::TearDown();
    }

    GraphicsPipeline pipeline(const std::string& program) {
        const std::string base = "shaders/stereo/" + program;
        vertex = device.createShaderModule(Aurel::Render::builtinShaderCode(base + ".vert.spv"));
        fragment = device.createShaderModule(Aurel::Render::builtinShaderCode(base + ".frag.spv"));
        return device.createGraphicsPipeline(
            {.shaderStages = {{.shaderModule = vertex, .stage = ShaderStageFlagBits::VertexBit},
                              {.shaderModule = fragment, .stage = ShaderStageFlagBits::FragmentBit}},
             .layout = layout,
             .renderTargets = {{.format = Format::R8G8B8A8_UNORM}},
             .primitive = {.cullMode = CullModeFlagBits::None}});
    }

    // Draws the left half with layer `leftLayer` and the right half with
    // `rightLayer` (the same pipeline for both), and reads the result back.
    std::vector<Rgba> draw(const GraphicsPipeline& pipe, int32_t leftLayer, int32_t rightLayer) {
        return drawSteps(pipe, {{.arrayLayer = leftLayer}, {.arrayLayer = rightLayer}});
    }

    // One draw over the whole target with `constants`, read back.
    std::vector<Rgba> drawWhole(const GraphicsPipeline& pipe, const CompositionConstants& constants) {
        return drawSteps(pipe, {constants});
    }

    // The target split into as many columns as there are `steps`, each drawn
    // with its constants.
    std::vector<Rgba> drawSteps(const GraphicsPipeline& pipe,
                                const std::vector<CompositionConstants>& steps) {
        submitAndWait([&](CommandRecorder& recorder) {
            RenderPassCommandRecorder pass = recorder.beginRenderPass(
                {.colorAttachments = {{.view = targetView,
                                       .clearValue = ColorClearValue::fromFloats(0, 0, 0, 1),
                                       .finalLayout = TextureLayout::TransferSrcOptimal}}});
            pass.setPipeline(pipe);
            pass.setBindGroup(0, bindGroup, layout);
            pass.setScissor({.extent = {kSize, kSize}});
            const uint32_t width = kSize / uint32_t(steps.size());
            for (uint32_t i = 0; i < steps.size(); ++i) {
                pass.setViewport({.x = float(i * width), .width = float(width), .height = float(kSize)});
                pass.pushConstant(kLayerConstant, &steps[i]);
                pass.draw(DrawCommand{.vertexCount = 6});
            }
            pass.end();
            recorder.textureMemoryBarrier({.srcStages = PipelineStageFlagBit::ColorAttachmentOutputBit,
                                           .srcMask = AccessFlagBit::ColorAttachmentWriteBit,
                                           .dstStages = PipelineStageFlagBit::TransferBit,
                                           .dstMask = AccessFlagBit::TransferReadBit,
                                           .oldLayout = TextureLayout::TransferSrcOptimal,
                                           .newLayout = TextureLayout::TransferSrcOptimal,
                                           .texture = target,
                                           .range = {.aspectMask = TextureAspectFlagBits::ColorBit}});
            recorder.copyTextureToBuffer(
                {.srcTexture = target,
                 .dstBuffer = readback,
                 .regions = {{.textureSubResource = {.aspectMask = TextureAspectFlagBits::ColorBit},
                              .textureExtent = {kSize, kSize, 1}}}});
        });
        return gpu_test::readPixels(readback, kSize * kSize);
    }

    // The right eye's alpha is not shown: every pass writes 1.
    const std::array<float, 4> kLeft = unorm(kLeftEye, 1.0f);
    const std::array<float, 4> kRight = unorm(kRightEye, 0.0f);

    Texture stereo;
    TextureView stereoView;
    Sampler sampler;
    BindGroupLayout setLayout;
    PipelineLayout layout;
    BindGroup bindGroup;
    Texture target;
    TextureView targetView;
    Buffer readback;
    ShaderModule vertex;
    ShaderModule fragment;
};

TEST_F(CompositionShadersTest, TheStereoPassShowsTheLayerItIsGiven) {
    GraphicsPipeline stereoPipeline = pipeline("stereo-fsq");
    ASSERT_TRUE(stereoPipeline.isValid());
    auto pixels = draw(stereoPipeline, 0, 1);
    for (uint32_t y = 0; y < kSize; ++y) {
        EXPECT_EQ(pixels[y * kSize + 1], kLeftEye) << "left half, row " << y;
        EXPECT_EQ(pixels[y * kSize + kSize - 2], kRightEye) << "right half, row " << y;
    }
    pixels = draw(stereoPipeline, 1, 1);
    EXPECT_EQ(pixels[3 * kSize + 1], kRightEye);
}

// Every pixel of the passes that show one colour all over: the anaglyphs mix
// the eyes, the left eye coming from the layer they are given.
TEST_F(CompositionShadersTest, TheAnaglyphPassesMixBothEyes) {
    using Aurel::Render::CompositionGlasses;
    using namespace Aurel::Render;
    constexpr auto kGreenMagenta = int32_t(CompositionGlasses::GreenMagenta);
    constexpr auto kAmberBlue = int32_t(CompositionGlasses::AmberBlue);
    const struct {
        const char* program;
        int32_t leftLayer;
        int32_t glasses;
        Rgba expected;
    } cases[] = {
        {"anaglyph-fsq", 0, 0, plainAnaglyph(kLeftEye, kRightEye)},
        {"anaglyph-fsq", 1, 0, plainAnaglyph(kRightEye, kLeftEye)},
        {"anaglyph-dubois-fsq", 0, 0, duboisAnaglyph(kLeftEye, kRightEye)},
        {"anaglyph-dubois-fsq", 1, 0, duboisAnaglyph(kRightEye, kLeftEye)},
        {"anaglyph-dubois-fsq", 0, kGreenMagenta,
         duboisAnaglyph(kLeftEye, kRightEye, kDuboisGreenMagentaLeft, kDuboisGreenMagentaRight)},
        {"anaglyph-dubois-fsq", 1, kGreenMagenta,
         duboisAnaglyph(kRightEye, kLeftEye, kDuboisGreenMagentaLeft, kDuboisGreenMagentaRight)},
        {"anaglyph-dubois-fsq", 0, kAmberBlue,
         duboisAnaglyph(kLeftEye, kRightEye, kDuboisAmberBlueLeft, kDuboisAmberBlueRight)},
        {"anaglyph-dubois-fsq", 1, kAmberBlue,
         duboisAnaglyph(kRightEye, kLeftEye, kDuboisAmberBlueLeft, kDuboisAmberBlueRight)},
        // The same pixel worked out by hand, so that a changed matrix cannot
        // move the shader and its expectation together: the eyes decode to
        // linear (0.5776, 0.1274, 0.0319) and (0.0212, 0.0802, 0.8714); red is
        // 0.4561*0.5776 + 0.500484*0.1274 + 0.176381*0.0319
        // - 0.0434706*0.0212 - 0.0879388*0.0802 - 0.00155529*0.8714 = 0.3235,
        // green 0.0223, blue 1.0465 (clamped to 1); encoded 154, 41, 255.
        {"anaglyph-dubois-fsq", 0, 0, {154, 41, 255, 255}},
        // Swapped, red 0.1672, green 0.2939, blue -0.0237: 114, 147, 0.
        {"anaglyph-dubois-fsq", 1, 0, {114, 147, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.program << ", glasses " << c.glasses << (c.leftLayer ? ", swapped" : ""));
        GraphicsPipeline anaglyph = pipeline(c.program);
        ASSERT_TRUE(anaglyph.isValid());
        const auto pixels = drawWhole(anaglyph, {.arrayLayer = c.leftLayer, .variant = c.glasses});
        for (uint32_t i : {0u, kSize * kSize / 2 + 3, kSize * kSize - 1})
            EXPECT_TRUE(near(pixels[i], c.expected)) << pixels[i] << ", expected " << c.expected;
    }
    // Dubois is not the plain mix under another name, nor one pair of glasses another's.
    EXPECT_FALSE(near(duboisAnaglyph(kLeftEye, kRightEye), plainAnaglyph(kLeftEye, kRightEye), 8));
    EXPECT_FALSE(near(cases[4].expected, cases[2].expected, 8));
    EXPECT_FALSE(near(cases[6].expected, cases[4].expected, 8));
}

TEST_F(CompositionShadersTest, TopAndBottomShowsTheLeftEyeInTheTopHalf) {
    GraphicsPipeline topBottom = pipeline("top-bottom-fsq");
    ASSERT_TRUE(topBottom.isValid());
    for (int32_t leftLayer : {0, 1}) {
        SCOPED_TRACE(leftLayer ? "swapped" : "as rendered");
        const Rgba top = leftLayer ? kRightEye : kLeftEye;
        const Rgba bottom = leftLayer ? kLeftEye : kRightEye;
        const auto pixels = drawWhole(topBottom, {.arrayLayer = leftLayer});
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x : {0u, kSize - 1}) {
                const Rgba& p = pixels[y * kSize + x];
                EXPECT_EQ(p, y < kSize / 2 ? top : bottom) << "row " << y << ", column " << x;
            }
    }
}

// The floating window: black at the left eye's left edge and the right eye's
// right edge, by layer, wherever the layer is shown and in every program.
TEST_F(CompositionShadersTest, FloatingWindowBandsBlackenTheirEyesEdgeOnly) {
    constexpr Rgba kBlack{0, 0, 0, 255};
    const struct {
        const char* program;
        int32_t layer;
        float leftEyeBand, rightEyeBand;
        uint32_t firstBlack, endBlack; // columns [first, end) of the 8 are black
    } cases[] = {
        {"stereo-fsq", 0, 0.25f, 0.5f, 0, 2},     // the left eye's left quarter
        {"stereo-fsq", 1, 0.25f, 0.5f, 4, 8},     // the right eye's right half
        {"stereo-fsq", 0, 0.0f, 0.5f, 0, 0},      // the right eye's band is not the left's
        {"stereo-fsq", 1, 0.5f, 0.0f, 0, 0},      // nor the other way round
        {"top-bottom-fsq", 0, 0.25f, 0.0f, 0, 2}, // the top half is the left eye
        {"row-interleaved-fsq", 0, 0.25f, 0.0f, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.program << ", layer " << c.layer << ", bands " << c.leftEyeBand
                                        << " " << c.rightEyeBand);
        GraphicsPipeline pipe = pipeline(c.program);
        ASSERT_TRUE(pipe.isValid());
        const auto pixels = drawWhole(
            pipe, {.arrayLayer = c.layer, .leftEyeBand = c.leftEyeBand, .rightEyeBand = c.rightEyeBand});
        const Rgba eye = c.layer == 0 ? kLeftEye : kRightEye;
        // Row 0 (in the top half, and an even row) shows the layer given as the left eye.
        for (uint32_t x = 0; x < kSize; ++x) {
            const bool black = x >= c.firstBlack && x < c.endBlack;
            EXPECT_EQ(pixels[x], black ? kBlack : eye) << "column " << x;
        }
    }
}

// Even screen rows (columns, squares) show the left eye: which pixels of the
// target those are depends on the screen row of its top row and the screen
// column of its left column, negative above or left of the screen.
TEST_F(CompositionShadersTest, InterleavingFollowsTheScreenRowsAndColumnsOfTheTarget) {
    using Aurel::Render::CompositionInterleave;
    GraphicsPipeline interleaved = pipeline("row-interleaved-fsq");
    ASSERT_TRUE(interleaved.isValid());
    const struct {
        CompositionInterleave pattern;
        int32_t top, left;
    } cases[] = {
        {CompositionInterleave::Rows, 0, 0},         {CompositionInterleave::Rows, 1, 0},
        {CompositionInterleave::Rows, 7, 1},         {CompositionInterleave::Rows, -3, 0},
        {CompositionInterleave::Rows, -4, 5},        {CompositionInterleave::Columns, 0, 0},
        {CompositionInterleave::Columns, 1, 1},      {CompositionInterleave::Columns, 0, -3},
        {CompositionInterleave::Columns, 3, 8},      {CompositionInterleave::Checkerboard, 0, 0},
        {CompositionInterleave::Checkerboard, 1, 0}, {CompositionInterleave::Checkerboard, 0, 1},
        {CompositionInterleave::Checkerboard, 1, 1}, {CompositionInterleave::Checkerboard, -3, 4},
    };
    for (int32_t leftLayer : {0, 1})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "pattern " << int32_t(c.pattern) << ", top at screen row " << c.top
                         << ", left at column " << c.left << (leftLayer ? ", swapped" : ""));
            const auto pixels = drawWhole(interleaved, {.arrayLayer = leftLayer,
                                                        .screenRowOfTop = c.top,
                                                        .screenColumnOfLeft = c.left,
                                                        .variant = int32_t(c.pattern)});
            for (uint32_t y = 0; y < kSize; ++y)
                for (uint32_t x = 0; x < kSize; ++x) {
                    const int32_t row = c.top + int32_t(y), column = c.left + int32_t(x);
                    const int32_t parity = c.pattern == CompositionInterleave::Rows      ? row
                                           : c.pattern == CompositionInterleave::Columns ? column
                                                                                         : row + column;
                    const Rgba expected = ((parity & 1) == 0) == (leftLayer == 0) ? kLeftEye : kRightEye;
                    ASSERT_EQ(pixels[y * kSize + x], expected) << "row " << y << ", column " << x;
                }
        }
}

} // namespace

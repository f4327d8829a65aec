/*
 * Draws with the built-in stereo composition shaders on a real device and compares the pixels read
 * back with expected colours. `SetUp` fills the two layers of a stereo image with one eye colour
 * each and creates bindings, an 8x8 target and a readback buffer; `pipeline` loads a program, and
 * `draw` and `drawWhole` lead to `drawSteps`, which renders, copies and reads. Layer 0 holds the
 * left eye's colour, so passing 1 as `arrayLayer` swaps the eyes. The tests cover the stereo,
 * anaglyph, top-bottom and row-interleaved programs.
 */
#include "Aurel/gui/render/builtin_shaders.h"
#include "Aurel/gui/render/composition_plan.h"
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

// Alpha comes from the argument and not from `c`, which lets the two layers be given different
// alphas.
std::array<float, 4> unorm(const Rgba& c, float alpha) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha};
}

using aurel_test::duboisAnaglyph;
using aurel_test::plainAnaglyph;

// The tolerance applies to each channel alone and is not summed up. The default of 1 leaves room
// for rounding in the shader and in the 8-bit target.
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
    // Even, so that two columns, the two halves and alternating rows all divide the target without
    // a remainder.
    static constexpr uint32_t kSize = 8;
    // As the stereo algorithm declares it: CompositionConstants, 8 bytes.
    static constexpr PushConstantRange kLayerConstant{
        .offset = 0, .size = sizeof(CompositionConstants), .shaderStages = ShaderStageFlagBits::FragmentBit};

    // The base class comes first because the device used below belongs to it.
    void SetUp() override {
        GpuTest::SetUp();
        // Filled by clears, hence the transfer usage, and then sampled by the shaders.
        stereo = device.createTexture(
            {.type = TextureType::TextureType2D,
             .format = Format::R8G8B8A8_UNORM,
             .extent = {4, 4, 1},
             .arrayLayers = 2,
             .usage = TextureUsageFlagBits::SampledBit | TextureUsageFlagBits::TransferDstBit});
        submitAndWait([this](CommandRecorder& recorder) {
            // Layers and levels are left at their defaults; the barriers have to reach both
            // layers, as the loop clears each of them and the shaders read each.
            const TextureSubresourceRange all{.aspectMask = TextureAspectFlagBits::ColorBit};
            recorder.textureMemoryBarrier({.dstStages = PipelineStageFlagBit::TransferBit,
                                           .dstMask = AccessFlagBit::TransferWriteBit,
                                           .newLayout = TextureLayout::TransferDstOptimal,
                                           .texture = stereo,
                                           .range = all});
            // One clear per layer, since each clear takes a single colour.
            for (uint32_t layer = 0; layer < 2; ++layer)
                recorder.clearColorTexture({.texture = stereo,
                                            .clearValue = {.float32 = layer == 0 ? kLeft : kRight},
                                            .ranges = {{.aspectMask = TextureAspectFlagBits::ColorBit,
                                                        .baseArrayLayer = layer,
                                                        .layerCount = 1}}});
            // Makes the cleared colours visible to the fragment shader and moves the image to the
            // layout in which it is sampled. Without it the passes could read the image before the
            // clears are done.
            recorder.textureMemoryBarrier({.srcStages = PipelineStageFlagBit::TransferBit,
                                           .srcMask = AccessFlagBit::TransferWriteBit,
                                           .dstStages = PipelineStageFlagBit::FragmentShaderBit,
                                           .dstMask = AccessFlagBit::ShaderReadBit,
                                           .oldLayout = TextureLayout::TransferDstOptimal,
                                           .newLayout = TextureLayout::ShaderReadOnlyOptimal,
                                           .texture = stereo,
                                           .range = all});
        });
        // An array view, so that a shader can reach both layers through one binding and pick by
        // index.
        stereoView = stereo.createView({.viewType = ViewType::ViewType2DArray});
        // The sampler's settings hardly matter: within a layer the texels are equal, so filtering
        // between them gives the same colour.
        sampler = device.createSampler();
        // Set 0, binding 0, seen by the fragment stage: the interface the composition shaders
        // declare. The layout, the bind group and the shaders must agree on it.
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
        // Rendered to and then copied from, which is what the two usage flags allow.
        target = device.createTexture(
            {.format = Format::R8G8B8A8_UNORM,
             .extent = {kSize, kSize, 1},
             .usage = TextureUsageFlagBits::ColorAttachmentBit | TextureUsageFlagBits::TransferSrcBit});
        targetView = target.createView();
        // Four bytes for each of the 64 pixels, in memory the CPU can read.
        readback = device.createBuffer({.size = kSize * kSize * 4,
                                        .usage = BufferUsageFlagBits::TransferDstBit,
                                        .memoryUsage = MemoryUsage::GpuToCpu});
    }

    // Members would otherwise live until the fixture is destroyed, which is after the base class
    // has torn down. Emptying the handles first releases them before that.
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

    // Builds a pipeline for one program. The modules are kept in members and replaced by the next
    // call, while the pipeline goes to the caller, whose local variable releases it before
    // `TearDown` runs.
    GraphicsPipeline pipeline(const std::string& program) {
        const std::string base = "shaders/stereo/" + program;
        vertex = device.createShaderModule(Aurel::Render::builtinShaderCode(base + ".vert.spv"));
        fragment = device.createShaderModule(Aurel::Render::builtinShaderCode(base + ".frag.spv"));
        // No vertex input is described, as the vertex shaders take none. Culling is off, so the
        // winding of the full-screen triangles does not matter.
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
        // Records drawing and copy in one submission. The buffer may be read only after the GPU
        // has finished, which is why the pixels are fetched after this call.
        submitAndWait([&](CommandRecorder& recorder) {
            // The opaque black clear colour is neither of the eye colours, so a pixel that no draw
            // reached stands out in the comparisons.
            RenderPassCommandRecorder pass = recorder.beginRenderPass(
                {.colorAttachments = {{.view = targetView,
                                       .clearValue = ColorClearValue::fromFloats(0, 0, 0, 1),
                                       .finalLayout = TextureLayout::TransferSrcOptimal}}});
            pass.setPipeline(pipe);
            pass.setBindGroup(0, bindGroup, layout);
            pass.setScissor({.extent = {kSize, kSize}});
            // Whole pixels per column: two steps give 4 each. The count must not be 0 and should
            // divide 8; three steps would give 2 each and leave the last two columns at the clear
            // colour.
            const uint32_t width = kSize / uint32_t(steps.size());
            for (uint32_t i = 0; i < steps.size(); ++i) {
                // The viewport squeezes the full-screen shape into its column, so the scissor can
                // stay at the whole target for all steps.
                pass.setViewport({.x = float(i * width), .width = float(width), .height = float(kSize)});
                // Pushed anew before each draw, because a draw uses the constants set at that
                // moment.
                pass.pushConstant(kLayerConstant, &steps[i]);
                // Two triangles; the vertex shader has no buffer to read their corners from.
                pass.draw(DrawCommand{.vertexCount = 6});
            }
            pass.end();
            // The render pass has already brought the target into the transfer layout, so old and
            // new are equal. What remains is the ordering: the colour writes must be finished and
            // visible before the copy reads them.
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
    // Alpha 0 here while the expected `kRightEye` has 255, so a shader that passed the sampled
    // alpha through would fail the comparison.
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
    // Columns 1 and 6 lie inside the halves, 0 to 3 and 4 to 7, away from the seam between the two
    // draws.
    auto pixels = draw(stereoPipeline, 0, 1);
    for (uint32_t y = 0; y < kSize; ++y) {
        EXPECT_EQ(pixels[y * kSize + 1], kLeftEye) << "left half, row " << y;
        EXPECT_EQ(pixels[y * kSize + kSize - 2], kRightEye) << "right half, row " << y;
    }
    // Layer 1 on both sides: the left half changes to the right eye's colour, so the choice
    // follows the constant and not the place on the target.
    pixels = draw(stereoPipeline, 1, 1);
    EXPECT_EQ(pixels[3 * kSize + 1], kRightEye);
}

// Every pixel of the passes that show one colour all over: the anaglyphs mix
// the eyes, the left eye coming from the layer they are given.
TEST_F(CompositionShadersTest, TheAnaglyphPassesMixBothEyes) {
    // Swapping the layers swaps the arguments of the reference functions. The Dubois rows appear
    // twice, once against the reference and once against numbers that do not depend on it.
    const struct {
        const char* program;
        int32_t leftLayer;
        Rgba expected;
    } cases[] = {
        {"anaglyph-fsq", 0, plainAnaglyph(kLeftEye, kRightEye)},
        {"anaglyph-fsq", 1, plainAnaglyph(kRightEye, kLeftEye)},
        {"anaglyph-dubois-fsq", 0, duboisAnaglyph(kLeftEye, kRightEye)},
        {"anaglyph-dubois-fsq", 1, duboisAnaglyph(kRightEye, kLeftEye)},
        // The same pixel worked out by hand, so that a changed matrix cannot
        // move the shader and its expectation together: the eyes decode to
        // linear (0.5776, 0.1274, 0.0319) and (0.0212, 0.0802, 0.8714); red is
        // 0.4561*0.5776 + 0.500484*0.1274 + 0.176381*0.0319
        // - 0.0434706*0.0212 - 0.0879388*0.0802 - 0.00155529*0.8714 = 0.3235,
        // green 0.0223, blue 1.0465 (clamped to 1); encoded 154, 41, 255.
        {"anaglyph-dubois-fsq", 0, {154, 41, 255, 255}},
        // Swapped, red 0.1672, green 0.2939, blue -0.0237: 114, 147, 0.
        {"anaglyph-dubois-fsq", 1, {114, 147, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + (c.leftLayer ? ", swapped" : ""));
        GraphicsPipeline anaglyph = pipeline(c.program);
        ASSERT_TRUE(anaglyph.isValid());
        // Indices 0, 35 and 63 are compared: the first pixel, row 4 column 3 near the middle, and
        // the last. They must agree, since both layers are uniform.
        const auto pixels = drawWhole(anaglyph, {.arrayLayer = c.leftLayer});
        for (uint32_t i : {0u, kSize * kSize / 2 + 3, kSize * kSize - 1})
            EXPECT_TRUE(near(pixels[i], c.expected)) << pixels[i] << ", expected " << c.expected;
    }
    // Dubois is not the plain mix under another name.
    EXPECT_FALSE(near(duboisAnaglyph(kLeftEye, kRightEye), plainAnaglyph(kLeftEye, kRightEye), 8));
}

TEST_F(CompositionShadersTest, TopAndBottomShowsTheLeftEyeInTheTopHalf) {
    GraphicsPipeline topBottom = pipeline("top-bottom-fsq");
    ASSERT_TRUE(topBottom.isValid());
    for (int32_t leftLayer : {0, 1}) {
        SCOPED_TRACE(leftLayer ? "swapped" : "as rendered");
        // The top half shows the layer passed in, so with layer 1 it carries the colour stored for
        // the right eye.
        const Rgba top = leftLayer ? kRightEye : kLeftEye;
        const Rgba bottom = leftLayer ? kLeftEye : kRightEye;
        const auto pixels = drawWhole(topBottom, {.arrayLayer = leftLayer});
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x : {0u, kSize - 1}) {
                // Each row is checked at both edges. As rows 3 and 4 are among them, the border
                // must lie exactly in the middle.
                const Rgba& p = pixels[y * kSize + x];
                EXPECT_EQ(p, y < kSize / 2 ? top : bottom) << "row " << y << ", column " << x;
            }
    }
}

// Even screen rows show the left eye: which rows of the target those are
// depends on the screen row of its top row, negative above the screen.
TEST_F(CompositionShadersTest, RowInterleavingFollowsTheScreenRowsOfTheTarget) {
    GraphicsPipeline rows = pipeline("row-interleaved-fsq");
    ASSERT_TRUE(rows.isValid());
    // Starts with both parities, on and below the screen's first row and above it, so that the
    // parity must also come out right for negative rows.
    for (int32_t leftLayer : {0, 1})
        for (int32_t screenRowOfTop : {0, 1, 2, 7, -3, -4}) {
            SCOPED_TRACE(testing::Message()
                         << "top at screen row " << screenRowOfTop << (leftLayer ? ", swapped" : ""));
            const auto pixels = drawWhole(rows, {.arrayLayer = leftLayer, .screenRowOfTop = screenRowOfTop});
            for (uint32_t y = 0; y < kSize; ++y) {
                // The lowest bit gives the parity for negative numbers too: -3 & 1 is 1, whereas
                // -3 % 2 would be -1. With the top at -3, target row 0 is odd and row 3 is screen
                // row 0, thus even.
                const bool evenScreenRow = ((screenRowOfTop + int32_t(y)) & 1) == 0;
                // Even rows take the layer passed in, odd rows the other one. With layer 0 an even
                // row gives `kLeftEye`; with layer 1 the comparison turns round and it gives
                // `kRightEye`.
                const Rgba expected = evenScreenRow == (leftLayer == 0) ? kLeftEye : kRightEye;
                for (uint32_t x : {0u, 3u, kSize - 1})
                    EXPECT_EQ(pixels[y * kSize + x], expected) << "row " << y << ", column " << x;
            }
        }
}

} // namespace

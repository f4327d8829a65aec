#include "Aurel/gui/render/builtin_shaders.h"
#include "TarnGpu/device.h"
#include "gpu_test_support.h"

#include <cstdlib>

namespace {

using namespace TarnGpu;
using gpu_test::Rgba;

// The built-in full-screen passes over a two-layer stereo image: the stereo
// pass shows the layer its push constant names, the anaglyph pass mixes red
// and green of the left eye with the right eye's weighted blue.
class CompositionShadersTest : public gpu_test::GpuTest {
protected:
    static constexpr uint32_t kSize = 8;
    static constexpr PushConstantRange kLayerConstant{
        .offset = 0, .size = 4, .shaderStages = ShaderStageFlagBits::FragmentBit};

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
        submitAndWait([&](CommandRecorder& recorder) {
            RenderPassCommandRecorder pass = recorder.beginRenderPass(
                {.colorAttachments = {{.view = targetView,
                                       .clearValue = ColorClearValue::fromFloats(0, 0, 0, 1),
                                       .finalLayout = TextureLayout::TransferSrcOptimal}}});
            pass.setPipeline(pipe);
            pass.setBindGroup(0, bindGroup, layout);
            pass.setScissor({.extent = {kSize, kSize}});
            const int32_t layers[2] = {leftLayer, rightLayer};
            for (uint32_t half = 0; half < 2; ++half) {
                pass.setViewport(
                    {.x = float(half * kSize / 2), .width = float(kSize / 2), .height = float(kSize)});
                pass.pushConstant(kLayerConstant, &layers[half]);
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

    static constexpr std::array<float, 4> kLeft{1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr std::array<float, 4> kRight{0.0f, 0.0f, 1.0f, 0.0f}; // alpha is not shown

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
        EXPECT_EQ(pixels[y * kSize + 1], (Rgba{255, 0, 0, 255})) << "left half, row " << y;
        EXPECT_EQ(pixels[y * kSize + kSize - 2], (Rgba{0, 0, 255, 255})) << "right half, row " << y;
    }
    pixels = draw(stereoPipeline, 1, 1);
    EXPECT_EQ(pixels[3 * kSize + 1], (Rgba{0, 0, 255, 255}));
}

TEST_F(CompositionShadersTest, TheAnaglyphPassMixesBothEyes) {
    GraphicsPipeline anaglyph = pipeline("anaglyph-fsq");
    ASSERT_TRUE(anaglyph.isValid());
    const auto pixels = draw(anaglyph, 0, 0);
    for (uint32_t i : {0u, kSize * kSize / 2 + 3, kSize * kSize - 1}) {
        const Rgba p = pixels[i];
        EXPECT_EQ(p.r, 255);
        EXPECT_EQ(p.g, 0);
        EXPECT_LE(std::abs(int(p.b) - 178), 1) << "0.7 of the right eye's blue";
        EXPECT_EQ(p.a, 255);
    }
}

} // namespace

// The path the engine takes through the GPU layer for one stereo frame: a
// two-layer multiview pass with four samples per pixel, a depth attachment and
// a resolve into a two-layer target; vertex and index buffers, a bind group
// with a uniform buffer and a sampled texture, push constants, indexed draws.
// Both layers are read back and checked by their pixels, and the same frame is
// then run with two frames in flight over the shared depth and sample images.
#include "gpu_test_support.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>

using namespace TarnGpu;

namespace {

// The numbers behind the pixel checks: clip space is 2 wide and maps to 64 pixels, so a shift of 1
// in clip space is 32 pixels. Keep the width divisible by 4, as quad A's two colours are each a
// quarter of it, 16 pixels.
constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 32;
constexpr uint32_t kViews = 2;
constexpr SampleCountFlagBits kSamples = SampleCountFlagBits::Samples4Bit;
constexpr Format kColorFormat = Format::R8G8B8A8_UNORM;
constexpr Format kDepthFormat = Format::D32_SFLOAT;

using gpu_test::kBlue;
using gpu_test::kGreen;
using gpu_test::kRed;
using gpu_test::kWhite;
using gpu_test::Rgba;

// Tightly packed, 16 bytes per vertex. The pipeline in SetUp spells out this layout by hand, with
// position at offset 0 and texture coordinates at offset 8, so a change here has to be repeated
// there.
struct Vertex {
    float x, y, u, v;
};

// Quad A covers the left half and moves with the eye; quad B covers the whole
// target, stays put and is drawn further away, after A.
constexpr std::array<Vertex, 8> kVertices = {{
    {-1, -1, 0, 0},
    {0, -1, 1, 0},
    {0, 1, 1, 1},
    {-1, 1, 0, 1},
    {-1, -1, 0, 0},
    {1, -1, 1, 0},
    {1, 1, 1, 1},
    {-1, 1, 0, 1},
}};
// Two triangles that share the diagonal from corner 0 to corner 2. Both quads use the same six
// indices; quad B gets its own corners through a vertex offset of 4.
constexpr std::array<uint32_t, 6> kIndices = {0, 1, 2, 0, 2, 3};

// Uploaded byte for byte as the uniform buffer. Each offset fills four floats because std140 gives
// array elements a stride of 16 bytes, which puts the tint at byte 32 and makes the whole block 48
// bytes.
struct Eyes {
    float offset[2][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}}; // the right eye sees quad A one half further right
    float tint[4] = {1, 1, 1, 1};
};

struct DrawConstants {
    float params[4]; // eye offset weight, depth, texture weight
    float colour[4];
};

// The same range goes into the pipeline layout and into each push. Vulkan wants a push to name all
// the stages of the range it writes, so sharing one constant keeps the two from drifting apart.
constexpr PushConstantRange kDrawRange{.offset = 0,
                                       .size = sizeof(DrawConstants),
                                       .shaderStages =
                                           ShaderStageFlagBits::VertexBit | ShaderStageFlagBits::FragmentBit};

class StereoFrameTest : public gpu_test::GpuTest {
protected:
    // Builds the scene in order of dependency: images and buffers, then the bind group that refers
    // to them, then the layout and the pipeline. A fatal assertion in the base class just returns
    // from the base SetUp, hence the check before the device is used.
    void SetUp() override {
        GpuTest::SetUp();
        if (HasFatalFailure())
            return;
        // Attachments of one pass have to agree, so this image has the same extent, sample count
        // and layer count as the colour image below. One layer belongs to each view.
        depth = device.createTexture({.format = kDepthFormat,
                                      .extent = {kWidth, kHeight, 1},
                                      .arrayLayers = kViews,
                                      .samples = kSamples,
                                      .usage = TextureUsageFlagBits::DepthStencilAttachmentBit});
        // An array view spans both layers. With multiview the pass writes view 0 to layer 0 and
        // view 1 to layer 1 through this single view.
        depthView = depth.createView({.viewType = ViewType::ViewType2DArray});
        // Has no transfer usage because its samples are never copied out; the pixels that get
        // checked come from the resolve target.
        multisampled = device.createTexture({.format = kColorFormat,
                                             .extent = {kWidth, kHeight, 1},
                                             .arrayLayers = kViews,
                                             .samples = kSamples,
                                             .usage = TextureUsageFlagBits::ColorAttachmentBit});
        multisampledView = multisampled.createView({.viewType = ViewType::ViewType2DArray});

        vertices = device.createBuffer({.size = sizeof(kVertices),
                                        .usage = BufferUsageFlagBits::VertexBufferBit,
                                        .memoryUsage = MemoryUsage::CpuToGpu},
                                       kVertices.data());
        indices = device.createBuffer({.size = sizeof(kIndices),
                                       .usage = BufferUsageFlagBits::IndexBufferBit,
                                       .memoryUsage = MemoryUsage::CpuToGpu},
                                      kIndices.data());
        const Eyes eyes;
        uniforms = device.createBuffer({.size = sizeof(Eyes),
                                        .usage = BufferUsageFlagBits::UniformBufferBit,
                                        .memoryUsage = MemoryUsage::CpuToGpu},
                                       &eyes);
        // Has to run before the bind group is created, since the group refers to the image view
        // made here.
        uploadImage();
        sampler = device.createSampler();

        bindGroupLayout = device.createBindGroupLayout(
            {.bindings = {{.binding = 0,
                           .resourceType = ResourceBindingType::UniformBuffer,
                           .shaderStages = ShaderStageFlagBits::VertexBit | ShaderStageFlagBits::FragmentBit},
                          {.binding = 1,
                           .resourceType = ResourceBindingType::CombinedImageSampler,
                           .shaderStages = ShaderStageFlagBits::FragmentBit}}});
        bindGroup = device.createBindGroup(
            {.layout = bindGroupLayout,
             .resources = {
                 {.binding = 0, .resource = {.type = ResourceBindingType::UniformBuffer, .buffer = uniforms}},
                 {.binding = 1,
                  .resource = {.type = ResourceBindingType::CombinedImageSampler,
                               .textureView = imageView,
                               .sampler = sampler}}}});
        ASSERT_TRUE(bindGroup.isValid());
        pipelineLayout = device.createPipelineLayout(
            {.bindGroupLayouts = {bindGroupLayout}, .pushConstantRanges = {kDrawRange}});
        vertexShader = device.createShaderModule(gpu_test::loadSpirv("stereo_scene.vert"));
        fragmentShader = device.createShaderModule(gpu_test::loadSpirv("stereo_scene.frag"));
        // Formats, sample count and view count repeat those of the pass in recordFrame, because
        // Vulkan accepts a pipeline only in a compatible render pass. Culling is off, so the
        // winding of the quads has no influence. The Less comparison is what lets the nearer quad
        // A survive quad B, which is drawn later.
        pipeline = device.createGraphicsPipeline(
            {.shaderStages = {{.shaderModule = vertexShader, .stage = ShaderStageFlagBits::VertexBit},
                              {.shaderModule = fragmentShader, .stage = ShaderStageFlagBits::FragmentBit}},
             .layout = pipelineLayout,
             .vertex = {.buffers = {{.binding = 0, .stride = sizeof(Vertex)}},
                        .attributes =
                            {{.location = 0, .binding = 0, .format = Format::R32G32_SFLOAT, .offset = 0},
                             {.location = 1, .binding = 0, .format = Format::R32G32_SFLOAT, .offset = 8}}},
             .renderTargets = {{.format = kColorFormat}},
             .depthStencil = {.format = kDepthFormat,
                              .depthTestEnabled = true,
                              .depthWritesEnabled = true,
                              .depthCompareOperation = CompareOperation::Less},
             .primitive = {.cullMode = CullModeFlagBits::None},
             .multisample = {.samples = kSamples},
             .viewCount = kViews});
        ASSERT_TRUE(pipeline.isValid());
    }

    // GoogleTest calls this even when SetUp stopped at a fatal failure, so the device may be
    // invalid here. The wait matters when an assertion ends a test early: submitted frames may
    // still be using the objects released below.
    void TearDown() override {
        if (device.isValid())
            device.waitUntilIdle();
        // The scene goes before the device that the base class deletes.
        pipeline = {};
        fragmentShader = {};
        vertexShader = {};
        pipelineLayout = {};
        bindGroup = {};
        bindGroupLayout = {};
        sampler = {};
        imageView = {};
        image = {};
        uniforms = {};
        indices = {};
        vertices = {};
        multisampledView = {};
        multisampled = {};
        depthView = {};
        depth = {};
        GpuTest::TearDown();
    }

    // A 2x1 image, red then green, ready for sampling.
    void uploadImage() {
        // Across quad A the texture coordinate runs from 0 to 1 over 32 pixels, so the first 16
        // pixels fall on the red texel and the next 16 on the green one.
        const std::array<Rgba, 2> texels = {kRed, kGreen};
        image = createSampledTexture(2, 1, texels.data());
        imageView = image.createView();
    }

    // One frame's own images: the resolve target and the buffer it is read into.
    struct FrameTarget {
        Texture resolved;
        TextureView resolvedView;
        Buffer readback;
    };

    FrameTarget createFrameTarget() {
        FrameTarget target;
        target.resolved = device.createTexture(
            {.format = kColorFormat,
             .extent = {kWidth, kHeight, 1},
             .arrayLayers = kViews,
             .usage = TextureUsageFlagBits::ColorAttachmentBit | TextureUsageFlagBits::TransferSrcBit});
        target.resolvedView = target.resolved.createView({.viewType = ViewType::ViewType2DArray});
        // Room for both layers without gaps: 64 * 32 pixels * 4 bytes * 2 layers = 16384 bytes,
        // with the right eye starting at byte 8192.
        target.readback = device.createBuffer({.size = uint64_t(kWidth) * kHeight * 4 * kViews,
                                               .usage = BufferUsageFlagBits::TransferDstBit,
                                               .memoryUsage = MemoryUsage::GpuToCpu});
        return target;
    }

    // Records the stereo pass into `target` and the copy of both layers out.
    void recordFrame(CommandRecorder& recorder, FrameTarget& target, Rgba background) {
        // The clear colour is opaque black, which is neither quad's colour, so a spot that no quad
        // covered would fail the background checks. The pass itself moves the resolve target to
        // the layout the copy needs. Depth is dropped at the end, as no later step reads it.
        RenderPassCommandRecorder pass = recorder.beginRenderPass(
            {.colorAttachments = {{.view = multisampledView,
                                   .resolveView = target.resolvedView,
                                   .clearValue = ColorClearValue::fromFloats(0, 0, 0, 1),
                                   .resolveFinalLayout = TextureLayout::TransferSrcOptimal}},
             .depthStencilAttachment = {.view = depthView,
                                        .depthStoreOperation = AttachmentStoreOperation::DontCare},
             .samples = kSamples,
             .viewCount = kViews});
        ASSERT_TRUE(pass.isValid());
        pass.setPipeline(pipeline);
        pass.setViewport({.width = float(kWidth), .height = float(kHeight)});
        pass.setScissor({.extent = {kWidth, kHeight}});
        pass.setVertexBuffer(0, vertices);
        pass.setIndexBuffer(indices);
        pass.setBindGroup(0, bindGroup);
        // Quad A takes the full eye offset (weight 1), lies at depth 0.5 and takes its colour from
        // the texture (weight 1), which leaves the constant colour at zero.
        const DrawConstants near{{1, 0.5f, 1, 0}, {0, 0, 0, 0}};
        pass.pushConstant(kDrawRange, &near);
        pass.drawIndexed(DrawIndexedCommand{.indexCount = uint32_t(kIndices.size())});
        // Quad B ignores the eye offset and the texture. Its depth of 0.8 fails the Less test
        // wherever 0.5 was already written, so it fills just the part that quad A left open.
        // Channels are scaled from 0..255 to 0..1, and the UNORM target turns them back into the
        // same bytes.
        const DrawConstants far{{0, 0.8f, 0, 0},
                                {background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 1}};
        pass.pushConstant(kDrawRange, &far);
        // The offset is added to each index, so 0 to 3 fetch vertices 4 to 7, the corners of quad
        // B.
        pass.drawIndexed(DrawIndexedCommand{.indexCount = uint32_t(kIndices.size()), .vertexOffset = 4});
        pass.end();

        // Both layouts are the same, since the pass already made the transition. What remains is
        // the dependency: the resolve counts as a colour attachment write, and without this
        // barrier the copy could read the image before that write is visible.
        recorder.textureMemoryBarrier({.srcStages = PipelineStageFlagBit::ColorAttachmentOutputBit,
                                       .srcMask = AccessFlagBit::ColorAttachmentWriteBit,
                                       .dstStages = PipelineStageFlagBit::TransferBit,
                                       .dstMask = AccessFlagBit::TransferReadBit,
                                       .oldLayout = TextureLayout::TransferSrcOptimal,
                                       .newLayout = TextureLayout::TransferSrcOptimal,
                                       .texture = target.resolved,
                                       .range = {.aspectMask = TextureAspectFlagBits::ColorBit}});
        // One region with a layer count of 2 copies both eyes, one after the other, which is the
        // order in which the checks look them up.
        recorder.copyTextureToBuffer(
            {.srcTexture = target.resolved,
             .dstBuffer = target.readback,
             .regions = {
                 {.textureSubResource = {.aspectMask = TextureAspectFlagBits::ColorBit, .layerCount = kViews},
                  .textureExtent = {kWidth, kHeight, 1}}}});
    }

    // Call it only after the submission that fills the buffer has finished; until then the GPU may
    // still be writing to it.
    static std::vector<Rgba> pixels(Buffer& readback) {
        return gpu_test::readPixels(readback, size_t(kWidth) * kHeight * kViews);
    }

    static Rgba at(const std::vector<Rgba>& image, uint32_t layer, uint32_t x, uint32_t y) {
        return gpu_test::pixelAt(image, kWidth, kHeight, layer, x, y);
    }

    // Left eye: quad A in the left half (red, then green along its width),
    // the background elsewhere. Right eye: the same one half further right.
    static void expectStereoImage(const std::vector<Rgba>& image, Rgba background) {
        // Rows 2, 16 and 29 lie near the top, in the middle and near the bottom, so a quad that
        // misses part of the height is noticed. The columns stay away from the colour borders: for
        // the left eye red spans 0..15, green 16..31 and the background 32..63; for the right eye
        // the background spans 0..31, red 32..47 and green 48..63.
        for (uint32_t y : {2u, kHeight / 2, kHeight - 3}) {
            EXPECT_EQ(at(image, 0, 8, y), kRed) << "left eye, y " << y;
            EXPECT_EQ(at(image, 0, 24, y), kGreen) << "left eye, y " << y;
            EXPECT_EQ(at(image, 0, 48, y), background) << "left eye, y " << y;
            EXPECT_EQ(at(image, 1, 8, y), background) << "right eye, y " << y;
            EXPECT_EQ(at(image, 1, 40, y), kRed) << "right eye, y " << y;
            EXPECT_EQ(at(image, 1, 56, y), kGreen) << "right eye, y " << y;
        }
    }

    // The depth and multisampled images exist once and serve all frames of a test. Each pass
    // clears or discards what the one before left in them.
    Texture depth;
    TextureView depthView;
    Texture multisampled;
    TextureView multisampledView;
    Buffer vertices;
    Buffer indices;
    Buffer uniforms;
    Texture image;
    TextureView imageView;
    Sampler sampler;
    BindGroupLayout bindGroupLayout;
    BindGroup bindGroup;
    PipelineLayout pipelineLayout;
    ShaderModule vertexShader;
    ShaderModule fragmentShader;
    GraphicsPipeline pipeline;
};

} // namespace

TEST_F(StereoFrameTest, BothEyesAreDrawnResolvedAndDepthTestedInOnePass) {
    FrameTarget target = createFrameTarget();
    submitAndWait([&](CommandRecorder& recorder) { recordFrame(recorder, target, kBlue); });
    expectStereoImage(pixels(target.readback), kBlue);

    // The multisampled image is scratch: its samples are dropped and it stays
    // ready for the next pass; the resolve target ends as the caller asked.
    ASSERT_EQ(vulkanDevice()->renderPasses.size(), 1u);
    const RenderPassDescription& description = vulkanDevice()->renderPasses.begin()->first;
    ASSERT_EQ(description.colors.size(), 1u);
    EXPECT_EQ(description.colors[0].store, AttachmentStoreOperation::DontCare);
    EXPECT_EQ(description.colors[0].finalLayout, TextureLayout::ColorAttachmentOptimal);
    EXPECT_EQ(description.colors[0].resolveFinalLayout, TextureLayout::TransferSrcOptimal);
}

TEST_F(StereoFrameTest, TwoFramesInFlightShareTheDepthAndSampleImages) {
    constexpr size_t kFramesInFlight = 2;
    constexpr int kFrames = 6;
    struct Slot {
        FrameTarget target;
        CommandBuffer commands;
        Fence fence;
        Rgba background;
        bool pending = false;
    };
    std::array<Slot, kFramesInFlight> slots;
    for (auto& slot : slots) {
        slot.target = createFrameTarget();
        slot.fence = device.createFence({.createSignalled = true});
    }
    // Three colours over two slots: each slot gets a different one every time
    // it comes round, so a readback of a slot's previous frame shows.
    constexpr Rgba kGrey{96, 96, 96, 255};
    const Rgba backgrounds[] = {kBlue, kWhite, kGrey};

    // Each frame waits only for the frame that used its slot before, so the
    // next frame is recorded and submitted while the previous one may still run.
    for (int frame = 0; frame < kFrames; ++frame) {
        Slot& slot = slots[frame % kFramesInFlight];
        slot.fence.wait();
        if (slot.pending)
            expectStereoImage(pixels(slot.target.readback), slot.background);
        slot.fence.reset();
        slot.background = backgrounds[frame % 3];
        auto recorder = device.createCommandRecorder();
        recordFrame(recorder, slot.target, slot.background);
        slot.commands = recorder.finish();
        queue.submit({.commandBuffers = {slot.commands}, .signalFence = slot.fence});
        slot.pending = true;
    }
    for (auto& slot : slots) {
        slot.fence.wait();
        expectStereoImage(pixels(slot.target.readback), slot.background);
    }
}

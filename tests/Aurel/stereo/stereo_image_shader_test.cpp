// The photograph program of the scene folder, drawn the way the stereo pass
// draws it: bind group layouts from its introspection, one two-layer
// multiview pass with the viewport flipped (y at the bottom, negative
// height), the quad of four vertices as a triangle strip. Both layers are
// read back: the left half of the picture must fill view 0 and the right
// half view 1, upright, cropped to the view's aspect.
#include "Aurel/scene/spirv_shader_program.h"
#include "TarnGpu/device.h"
#include "gpu_test_support.h"

#include <array>
#include <gtest/gtest.h>
#include <map>

using namespace TarnGpu;
using gpu_test::Rgba;

namespace {

constexpr uint32_t kViews = 2;
constexpr Format kColorFormat = Format::R8G8B8A8_UNORM;

using gpu_test::pixelAt;

constexpr Rgba kRed = gpu_test::kRed;
constexpr Rgba kGreen = gpu_test::kGreen;
constexpr Rgba kBlue = gpu_test::kBlue;
constexpr Rgba kWhite = gpu_test::kWhite;
constexpr Rgba kYellow{255, 255, 0, 255};
constexpr Rgba kCyan{0, 255, 255, 255};

// The viewer's quad: (x, y | u, v), (0, 0) at the lower left.
constexpr std::array<float, 16> kQuad = {-1, -1, 0, 0, -1, 1, 0, 1, 1, -1, 1, 0, 1, 1, 1, 1};

// A side-by-side picture of 8 x 4 texels, two square halves. Each half has a
// frame one texel wide (yellow on the left, cyan on the right) around an
// inner block whose upper row is red (blue) and lower row green (white), so
// that a crop, a stretch and a flip each show.
constexpr uint32_t kPictureWidth = 8;
constexpr uint32_t kPictureHeight = 4;

std::array<Rgba, kPictureWidth * kPictureHeight> picture() {
    std::array<Rgba, kPictureWidth * kPictureHeight> texels;
    for (uint32_t y = 0; y < kPictureHeight; ++y)
        for (uint32_t x = 0; x < kPictureWidth; ++x) {
            const bool left = x < 4;
            const uint32_t column = x % 4;
            const bool frame = y == 0 || y == 3 || column == 0 || column == 3;
            texels[y * kPictureWidth + x] = frame    ? (left ? kYellow : kCyan)
                                            : y == 1 ? (left ? kRed : kBlue)
                                                     : (left ? kGreen : kWhite);
        }
    return texels;
}

class StereoImageShaderTest : public gpu_test::GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        if (HasFatalFailure())
            return;
        // Read as the viewer reads them, relative to the program's folder.
        program.vertexShader = "scene/stereoimage.vert.spv";
        program.fragmentShader = "scene/stereoimage.frag.spv";
        ASSERT_FALSE(program.descriptorSetLayouts().empty());

        // One layout per set, as the render side builds them from the program.
        std::vector<Handle<BindGroupLayout_t>> layoutHandles;
        for (const auto& set : program.descriptorSetLayouts()) {
            ASSERT_EQ(set.set, layouts.size()) << "the sets are numbered without gaps";
            BindGroupLayoutOptions options;
            for (const auto& binding : set.bindings)
                options.bindings.push_back({.binding = binding.binding,
                                            .count = binding.count,
                                            .resourceType = binding.type,
                                            .shaderStages = binding.stages});
            layouts.push_back(device.createBindGroupLayout(options));
            layoutHandles.push_back(layouts.back().handle());
        }
        pipelineLayout = device.createPipelineLayout({.bindGroupLayouts = layoutHandles});

        vertices = device.createBuffer({.size = sizeof(kQuad),
                                        .usage = BufferUsageFlagBits::VertexBufferBit,
                                        .memoryUsage = MemoryUsage::CpuToGpu},
                                       kQuad.data());
        const std::array<std::byte, 896> zeros{};
        for (uint64_t size : {896u, 64u, 656u})
            sceneBuffers.push_back(device.createBuffer({.size = size,
                                                        .usage = BufferUsageFlagBits::UniformBufferBit,
                                                        .memoryUsage = MemoryUsage::CpuToGpu},
                                                       zeros.data()));
        uploadPicture();
        sampler = device.createSampler();

        vertexShader = device.createShaderModule(program.shaderCode(Aurel::ShaderStage::Vertex));
        fragmentShader = device.createShaderModule(program.shaderCode(Aurel::ShaderStage::Fragment));
        pipeline = device.createGraphicsPipeline(
            {.shaderStages = {{.shaderModule = vertexShader, .stage = ShaderStageFlagBits::VertexBit},
                              {.shaderModule = fragmentShader, .stage = ShaderStageFlagBits::FragmentBit}},
             .layout = pipelineLayout,
             .vertex = {.buffers = {{.binding = 0, .stride = 16}},
                        .attributes =
                            {{.location = 0, .binding = 0, .format = Format::R32G32_SFLOAT, .offset = 0},
                             {.location = 1, .binding = 0, .format = Format::R32G32_SFLOAT, .offset = 8}}},
             .renderTargets = {{.format = kColorFormat}},
             .primitive = {.topology = PrimitiveTopology::TriangleStrip, .cullMode = CullModeFlagBits::None},
             .viewCount = kViews});
        ASSERT_TRUE(pipeline.isValid());
    }

    void TearDown() override {
        if (device.isValid())
            device.waitUntilIdle();
        pipeline = {};
        fragmentShader = {};
        vertexShader = {};
        bindGroups.clear();
        sizes = {};
        sampler = {};
        pictureView = {};
        pictureTexture = {};
        sceneBuffers.clear();
        vertices = {};
        pipelineLayout = {};
        layouts.clear();
        GpuTest::TearDown();
    }

    void uploadPicture() {
        const auto texels = picture();
        pictureTexture = createSampledTexture(kPictureWidth, kPictureHeight, texels.data());
        pictureView = pictureTexture.createView();
    }

    // The bind group of every set: the scene blocks from the scene buffers
    // (camera, entity, lights), the picture, and the four sizes.
    void createBindGroups(uint32_t width, uint32_t height) {
        const std::array<float, 4> values = {float(width), float(height), float(kPictureWidth),
                                             float(kPictureHeight)};
        sizes = device.createBuffer({.size = sizeof(values),
                                     .usage = BufferUsageFlagBits::UniformBufferBit,
                                     .memoryUsage = MemoryUsage::CpuToGpu},
                                    values.data());
        bindGroups.clear();
        for (const auto& set : program.descriptorSetLayouts()) {
            BindGroupOptions options{.layout = layouts[set.set]};
            for (const auto& binding : set.bindings) {
                BindGroupResource resource{.type = binding.type};
                switch (binding.blockKind) {
                case Aurel::UniformBlockKind::Camera:
                    resource.buffer = sceneBuffers[0];
                    break;
                case Aurel::UniformBlockKind::Entity:
                    resource.buffer = sceneBuffers[1];
                    resource.size = 64;
                    break;
                case Aurel::UniformBlockKind::Lights:
                    resource.buffer = sceneBuffers[2];
                    break;
                default:
                    if (binding.type == ResourceBindingType::CombinedImageSampler) {
                        resource.textureView = pictureView;
                        resource.sampler = sampler;
                    } else {
                        resource.buffer = sizes;
                    }
                }
                options.resources.push_back({.binding = binding.binding, .resource = resource});
            }
            bindGroups.push_back(device.createBindGroup(options));
            ASSERT_TRUE(bindGroups.back().isValid());
        }
    }

    // Draws the photograph into a two-layer target of width x height and
    // reads both layers back.
    std::vector<Rgba> draw(uint32_t width, uint32_t height) {
        createBindGroups(width, height);
        Texture target = device.createTexture(
            {.format = kColorFormat,
             .extent = {width, height, 1},
             .arrayLayers = kViews,
             .usage = TextureUsageFlagBits::ColorAttachmentBit | TextureUsageFlagBits::TransferSrcBit});
        TextureView targetView = target.createView({.viewType = ViewType::ViewType2DArray});
        Buffer readback = device.createBuffer({.size = uint64_t(width) * height * 4 * kViews,
                                               .usage = BufferUsageFlagBits::TransferDstBit,
                                               .memoryUsage = MemoryUsage::GpuToCpu});
        submitAndWait([&](CommandRecorder& recorder) {
            RenderPassCommandRecorder pass = recorder.beginRenderPass(
                {.colorAttachments = {{.view = targetView,
                                       .clearValue = ColorClearValue::fromFloats(0, 0, 0, 1),
                                       .finalLayout = TextureLayout::TransferSrcOptimal}},
                 .viewCount = kViews});
            pass.setPipeline(pipeline);
            // As the stereo pass sets it: y up in clip space is up on screen.
            pass.setViewport({.x = 0, .y = float(height), .width = float(width), .height = -float(height)});
            pass.setScissor({.extent = {width, height}});
            pass.setVertexBuffer(0, vertices);
            for (uint32_t set = 0; set < bindGroups.size(); ++set) {
                const bool dynamic = set == 1;
                pass.setBindGroup(set, bindGroups[set], {},
                                  dynamic ? std::vector<uint32_t>{0} : std::vector<uint32_t>{});
            }
            pass.draw(DrawCommand{.vertexCount = 4});
            pass.end();
            recorder.copyTextureToBuffer(
                {.srcTexture = target,
                 .dstBuffer = readback,
                 .regions = {{.textureSubResource = {.aspectMask = TextureAspectFlagBits::ColorBit,
                                                     .layerCount = kViews},
                              .textureExtent = {width, height, 1}}}});
        });
        return gpu_test::readPixels(readback, size_t(width) * height * kViews);
    }

    Aurel::SpirVShaderProgram program;
    std::vector<BindGroupLayout> layouts;
    PipelineLayout pipelineLayout;
    Buffer vertices;
    std::vector<Buffer> sceneBuffers;
    Texture pictureTexture;
    TextureView pictureView;
    Sampler sampler;
    Buffer sizes;
    std::vector<BindGroup> bindGroups;
    ShaderModule vertexShader;
    ShaderModule fragmentShader;
    GraphicsPipeline pipeline;
};

} // namespace

// A square view shows each half whole: the frame at the borders, the red
// (blue) row above the green (white) one.
TEST_F(StereoImageShaderTest, EachEyeShowsItsHalfWholeAndUpright) {
    const uint32_t w = 32, h = 32;
    const std::vector<Rgba> image = draw(w, h);
    struct Expected {
        uint32_t x, y;
        Rgba left, right;
    };
    for (const Expected& e :
         {Expected{16, 0, kYellow, kCyan}, Expected{0, 16, kYellow, kCyan}, Expected{16, 12, kRed, kBlue},
          Expected{16, 19, kGreen, kWhite}, Expected{16, 31, kYellow, kCyan}}) {
        EXPECT_EQ(pixelAt(image, w, h, 0, e.x, e.y), e.left) << e.x << ", " << e.y;
        EXPECT_EQ(pixelAt(image, w, h, 1, e.x, e.y), e.right) << e.x << ", " << e.y;
    }
}

// A view wider than a half shows the half's middle rows across its whole
// width; a taller one its middle columns over its whole height. Nothing is
// stretched, so the frame is cropped away on two sides and stays on the others.
TEST_F(StereoImageShaderTest, OtherAspectsAreCroppedNotStretched) {
    struct Expected {
        uint32_t layer, x, y;
        Rgba color;
    };
    struct View {
        uint32_t width, height;
        std::vector<Expected> pixels;
    };
    const View views[] = {
        // Wide: the middle rows over the whole width, the frame at the sides.
        {64,
         32,
         {{0, 32, 0, kRed}, {0, 32, 31, kGreen}, {0, 0, 8, kYellow}, {1, 32, 0, kBlue}, {1, 63, 8, kCyan}}},
        // Tall: the middle columns over the whole height, the frame at top and bottom.
        {16,
         32,
         {{0, 0, 12, kRed}, {0, 15, 19, kGreen}, {0, 8, 0, kYellow}, {1, 0, 12, kBlue}, {1, 8, 31, kCyan}}},
    };
    for (const View& view : views) {
        const std::vector<Rgba> image = draw(view.width, view.height);
        for (const Expected& e : view.pixels)
            EXPECT_EQ(pixelAt(image, view.width, view.height, e.layer, e.x, e.y), e.color)
                << view.width << " x " << view.height << ", layer " << e.layer << " at " << e.x << ", "
                << e.y;
    }
}

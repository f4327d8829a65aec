// The image-based light functions of the scene shaders
// (scene/shaders/image_based_light.glsl) evaluated on lavapipe, one case per
// pixel of a float target: the equirectangular mapping must be the asset
// generator's, texel for texel, and the light and the sky must read the maps
// where the contract says (irradiance along the normal, the specular level
// for the roughness along the mirror direction, the BRDF table at
// (N·V, roughness)).
#include "Aurel/spirv_file.h"
#include "TarnGpu/device.h"
#include "equirectangular_map.h"
#include "gpu_test_support.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace TarnGpu;

namespace {

constexpr uint32_t kCases = 16;

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

// As the probe's uniform block lays it out (std140, all vec4).
struct ProbeCase {
    Vec4 direction, normal, toViewer, baseColor, parameters;
};
static_assert(sizeof(ProbeCase) == 80);

enum What { Coordinate = 0, Light = 1, Sky = 2 };

// The small maps the light cases read, chosen so that each lookup shows where
// it went: the irradiance map is one colour above the horizon and another
// below, the specular map's sharp level likewise, every rougher level one
// colour of its own, and the BRDF table grows in scale along u and in bias
// along v.
constexpr std::array<float, 3> kIrradianceUp{0.5f, 0.25f, 1.0f}, kIrradianceDown{0.1f, 0.9f, 0.3f};
constexpr std::array<float, 3> kSkyUp{0.2f, 0.4f, 0.9f}, kSkyDown{0.6f, 0.5f, 0.1f};
constexpr uint32_t kSpecularWidth = 32, kSpecularHeight = 16, kSpecularLevels = 6;

std::array<float, 3> levelColor(uint32_t level) {
    return {float(level) / 5, 1 - float(level) / 5, 0.5f};
}

// The BRDF table's 2 × 2 texels, bilinear between their centres and clamped
// beyond: scale 0.2 .. 0.8 along N·V, bias 0 .. 0.4 along roughness.
void brdfAt(float nDotV, float roughness, float& scale, float& bias) {
    scale = 0.2f + 0.6f * std::clamp(nDotV * 2 - 0.5f, 0.0f, 1.0f);
    bias = 0.4f * std::clamp(roughness * 2 - 0.5f, 0.0f, 1.0f);
}

std::array<float, 3> normalized(std::array<float, 3> v) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / l, v[1] / l, v[2] / l};
}

class ImageBasedLightShaderTest : public gpu_test::GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        if (HasFatalFailure())
            return;
        caseBuffer = device.createBuffer({.size = sizeof(ProbeCase) * kCases,
                                          .usage = BufferUsageFlagBits::UniformBufferBit,
                                          .memoryUsage = MemoryUsage::CpuToGpu});
        std::vector<std::vector<float>> irradiance(1), brdf(1), specular(kSpecularLevels);
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 4; ++x) {
                const auto& c = y == 0 ? kIrradianceUp : kIrradianceDown;
                irradiance[0].insert(irradiance[0].end(), {c[0], c[1], c[2], 1});
            }
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 2; ++x)
                brdf[0].insert(brdf[0].end(), {0.2f + 0.6f * float(x), 0.4f * float(y), 0, 1});
        for (uint32_t level = 0; level < kSpecularLevels; ++level) {
            const uint32_t w = std::max(1u, kSpecularWidth >> level),
                           h = std::max(1u, kSpecularHeight >> level);
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) {
                    const auto c = level > 0 ? levelColor(level) : y < h / 2 ? kSkyUp : kSkyDown;
                    specular[level].insert(specular[level].end(), {c[0], c[1], c[2], 1});
                }
        }
        irradianceMap = upload(4, 2, irradiance);
        brdfMap = upload(2, 2, brdf);
        specularMap = upload(kSpecularWidth, kSpecularHeight, specular);
        irradianceView = irradianceMap.createView();
        brdfView = brdfMap.createView();
        specularView = specularMap.createView();
        // As the viewer samples the maps: linear everywhere, u around, v clamped.
        sampler = device.createSampler({.magFilter = FilterMode::Linear,
                                        .minFilter = FilterMode::Linear,
                                        .mipmapFilter = MipmapFilterMode::Linear,
                                        .u = AddressMode::Repeat,
                                        .v = AddressMode::ClampToEdge});

        const auto image = [](uint32_t binding) {
            return ResourceBindingLayout{.binding = binding,
                                         .resourceType = ResourceBindingType::CombinedImageSampler,
                                         .shaderStages = ShaderStageFlagBits::FragmentBit};
        };
        setLayout =
            device.createBindGroupLayout({.bindings = {{.binding = 0,
                                                        .resourceType = ResourceBindingType::UniformBuffer,
                                                        .shaderStages = ShaderStageFlagBits::FragmentBit},
                                                       image(1),
                                                       image(2),
                                                       image(3)}});
        layout = device.createPipelineLayout({.bindGroupLayouts = {setLayout}});
        const auto sampled = [&](uint32_t binding, const TextureView& view) {
            return BindGroupEntry{.binding = binding,
                                  .resource = {.type = ResourceBindingType::CombinedImageSampler,
                                               .textureView = view,
                                               .sampler = sampler}};
        };
        bindGroup = device.createBindGroup(
            {.layout = setLayout,
             .resources = {{.binding = 0,
                            .resource = {.type = ResourceBindingType::UniformBuffer, .buffer = caseBuffer}},
                           sampled(1, irradianceView),
                           sampled(2, specularView),
                           sampled(3, brdfView)}});
        ASSERT_TRUE(bindGroup.isValid());

        const std::string dir = AUREL_TEST_SHADER_DIR;
        vertex = device.createShaderModule(
            aurel_test::toWords(aurel_test::readBytes(dir + "/vertex_index_only.vert.spv")));
        fragment = device.createShaderModule(
            aurel_test::toWords(aurel_test::readBytes(dir + "/image_based_light_probe.frag.spv")));
        pipeline = device.createGraphicsPipeline(
            {.shaderStages = {{.shaderModule = vertex, .stage = ShaderStageFlagBits::VertexBit},
                              {.shaderModule = fragment, .stage = ShaderStageFlagBits::FragmentBit}},
             .layout = layout,
             .renderTargets = {{.format = Format::R32G32B32A32_SFLOAT}},
             .primitive = {.cullMode = CullModeFlagBits::None}});
        ASSERT_TRUE(pipeline.isValid());
        target = device.createTexture(
            {.format = Format::R32G32B32A32_SFLOAT,
             .extent = {kCases, 1, 1},
             .usage = TextureUsageFlagBits::ColorAttachmentBit | TextureUsageFlagBits::TransferSrcBit});
        targetView = target.createView();
        readback = device.createBuffer({.size = kCases * 16,
                                        .usage = BufferUsageFlagBits::TransferDstBit,
                                        .memoryUsage = MemoryUsage::GpuToCpu});
    }

    void TearDown() override {
        pipeline = {};
        fragment = {};
        vertex = {};
        bindGroup = {};
        layout = {};
        setLayout = {};
        sampler = {};
        irradianceView = {};
        brdfView = {};
        specularView = {};
        irradianceMap = {};
        brdfMap = {};
        specularMap = {};
        targetView = {};
        target = {};
        readback = {};
        caseBuffer = {};
        GpuTest::TearDown();
    }

    // An RGBA32F texture of width × height with the given levels (RGBA texels
    // row by row), uploaded and ready for sampling.
    Texture upload(uint32_t width, uint32_t height, const std::vector<std::vector<float>>& levels) {
        std::vector<float> texels;
        for (const auto& level : levels)
            texels.insert(texels.end(), level.begin(), level.end());
        return createSampledTexture(Format::R32G32B32A32_SFLOAT, 16, width, height, uint32_t(levels.size()),
                                    texels.data());
    }

    // Evaluates every case (at most kCases) and gives one RGBA result each.
    std::vector<Vec4> run(const std::vector<ProbeCase>& cases) {
        std::array<ProbeCase, kCases> table{};
        std::copy(cases.begin(), cases.end(), table.begin());
        void* mapped = caseBuffer.map();
        std::memcpy(mapped, table.data(), sizeof table);
        caseBuffer.unmap();
        submitAndWait([&](CommandRecorder& recorder) {
            RenderPassCommandRecorder pass = recorder.beginRenderPass(
                {.colorAttachments = {{.view = targetView,
                                       .clearValue = ColorClearValue::fromFloats(-1, -1, -1, -1),
                                       .finalLayout = TextureLayout::TransferSrcOptimal}}});
            pass.setPipeline(pipeline);
            pass.setBindGroup(0, bindGroup, layout);
            pass.setViewport({.width = float(kCases), .height = 1});
            pass.setScissor({.extent = {kCases, 1}});
            pass.draw(DrawCommand{.vertexCount = 3});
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
                              .textureExtent = {kCases, 1, 1}}}});
        });
        std::vector<Vec4> results(kCases);
        const void* read = readback.map();
        std::memcpy(results.data(), read, kCases * sizeof(Vec4));
        readback.unmap();
        results.resize(cases.size());
        return results;
    }

    Buffer caseBuffer;
    Texture irradianceMap, brdfMap, specularMap;
    TextureView irradianceView, brdfView, specularView;
    Sampler sampler;
    BindGroupLayout setLayout;
    PipelineLayout layout;
    BindGroup bindGroup;
    ShaderModule vertex, fragment;
    GraphicsPipeline pipeline;
    Texture target;
    TextureView targetView;
    Buffer readback;
};

} // namespace

// The shaders' mapping is the one the maps were baked with: directions along
// the axes, near the poles, on both sides of the u seam and all around.
TEST_F(ImageBasedLightShaderTest, EnvironmentCoordinateIsTheGeneratorsMapping) {
    std::vector<assetgen::Vec3> directions = {
        {0, 0, -1},      {1, 0, 0},       {-1, 0, 0},           {0, 0, 1},
        {0, 1, 0},       {0, -1, 0},      {0.01f, 1, 0},        {0, -1, 0.01f},
        {0.001f, 0, 1},  {-0.001f, 0, 1}, {3, 2, -1},           {-0.2f, -0.7f, 0.4f},
        {0.5f, 0.1f, 2}, {-4, 0.3f, -1},  {0.7f, -0.1f, -0.7f}, {2, 5, 3}};
    std::vector<ProbeCase> cases;
    for (const auto& d : directions)
        cases.push_back({.direction = {d.x, d.y, d.z, 0}, .parameters = {0, 0, Coordinate, 0}});
    const std::vector<Vec4> results = run(cases);
    for (size_t i = 0; i < directions.size(); ++i) {
        const auto d = assetgen::normalize(directions[i]);
        const auto expected = assetgen::environmentCoordinate(d);
        EXPECT_NEAR(results[i].y, expected.v, 2e-4) << "case " << i;
        // Straight up and down u means nothing; across the seam 0 and 1 are one.
        if (std::abs(d.y) < 0.9999f) {
            const float du = std::abs(results[i].x - expected.u);
            EXPECT_LT(std::min(du, 1 - du), 2e-4)
                << "case " << i << ": u " << results[i].x << " against " << expected.u;
            EXPECT_TRUE(results[i].x >= 0 && results[i].x <= 1) << "case " << i << ": u " << results[i].x;
        }
    }
}

// The light of a surface: diffuse from the irradiance along the normal,
// specular from the level for its roughness along the mirror direction,
// weighted by the BRDF table's entry for (N·V, roughness).
TEST_F(ImageBasedLightShaderTest, ImageBasedLightReadsEachMapWhereItShould) {
    struct Surface {
        const char* what;
        std::array<float, 3> normal, toViewer, baseColor;
        float metallic, roughness;
        std::array<float, 3> irradiance, specular; // what the lookups must find
    };
    const float r = std::sqrt(0.5f);
    const auto mixed = [](std::array<float, 3> a, std::array<float, 3> b, float t) {
        return std::array<float, 3>{a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t,
                                    a[2] + (b[2] - a[2]) * t};
    };
    const Surface surfaces[] = {
        {"a mirror facing up", {0, 1, 0}, {0, 1, 0}, {1, 0.5f, 0.25f}, 0, 0, kIrradianceUp, kSkyUp},
        // The mirror direction points down into the ground, the normal
        // along the horizon (between the irradiance map's rows).
        {"a metal mirror seen from above, facing sideways",
         {1, 0, 0},
         {r, r, 0},
         {0.3f, 0.6f, 0.9f},
         1,
         0,
         mixed(kIrradianceUp, kIrradianceDown, 0.5f),
         kSkyDown},
        {"a rough metal facing down",
         {0, -1, 0},
         {0.6f, -0.8f, 0},
         {0.9f, 0.7f, 0.2f},
         1,
         1,
         kIrradianceDown,
         levelColor(5)},
        {"half metal at roughness 0.4",
         {0, 1, 0},
         {0.8f, 0.6f, 0},
         {0.5f, 0.5f, 1},
         0.5f,
         0.4f,
         kIrradianceUp,
         levelColor(2)},
        {"between levels 2 and 3",
         {0, 0, 1},
         {0, 0.6f, 0.8f},
         {1, 1, 1},
         0,
         0.5f,
         mixed(kIrradianceUp, kIrradianceDown, 0.5f),
         mixed(levelColor(2), levelColor(3), 0.5f)},
        {"between levels 3 and 4, unnormalised vectors",
         {0, 0, -3},
         {0, 0.5f, -0.5f},
         {0.2f, 0.8f, 0.4f},
         0.25f,
         0.7f,
         mixed(kIrradianceUp, kIrradianceDown, 0.5f),
         mixed(levelColor(3), levelColor(4), 0.5f)},
    };
    std::vector<ProbeCase> cases;
    for (const Surface& s : surfaces)
        cases.push_back({.normal = {s.normal[0], s.normal[1], s.normal[2], 0},
                         .toViewer = {s.toViewer[0], s.toViewer[1], s.toViewer[2], 0},
                         .baseColor = {s.baseColor[0], s.baseColor[1], s.baseColor[2], 1},
                         .parameters = {s.metallic, s.roughness, Light, 0}});
    const std::vector<Vec4> results = run(cases);
    for (size_t i = 0; i < std::size(surfaces); ++i) {
        const Surface& s = surfaces[i];
        const auto n = normalized(s.normal), v = normalized(s.toViewer);
        const float nDotV = std::clamp(n[0] * v[0] + n[1] * v[1] + n[2] * v[2], 1e-4f, 1.0f);
        float scale, bias;
        brdfAt(nDotV, s.roughness, scale, bias);
        const float* got = &results[i].x;
        for (int c = 0; c < 3; ++c) {
            const float f0 = 0.04f + (s.baseColor[size_t(c)] - 0.04f) * s.metallic;
            const float weight = f0 * scale + bias;
            const float expected =
                s.irradiance[size_t(c)] * s.baseColor[size_t(c)] * (1 - s.metallic) * (1 - weight) +
                s.specular[size_t(c)] * weight;
            EXPECT_NEAR(got[c], expected, 0.01f) << s.what << ", channel " << c;
        }
    }
}

// The sky is the sharp level along the direction, whatever the rougher levels hold.
TEST_F(ImageBasedLightShaderTest, SkyRadianceIsTheSharpLevel) {
    const std::array<float, 3> directions[] = {{0, 1, 0}, {0.3f, 0.5f, -1}, {-1, -0.4f, 0.2f}, {0, -1, 0}};
    const std::array<float, 3> expected[] = {kSkyUp, kSkyUp, kSkyDown, kSkyDown};
    std::vector<ProbeCase> cases;
    for (const auto& d : directions)
        cases.push_back({.direction = {d[0], d[1], d[2], 0}, .parameters = {0, 1, Sky, 0}});
    const std::vector<Vec4> results = run(cases);
    for (size_t i = 0; i < std::size(directions); ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR((&results[i].x)[c], expected[i][size_t(c)], 1e-3f)
                << "direction " << i << ", channel " << c;
}

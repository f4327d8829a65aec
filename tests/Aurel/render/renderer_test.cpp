#include "Aurel/render/renderer.h"
#include "Aurel/render/targets/offscreen_render_target.h"
#include "Aurel/scene/texture_2d.h"
#include "named_log_capture.h"
#include "render_scene.h"
#include "renderer_fixture.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>

namespace {

using aurel_test::at;
using aurel_test::TriangleAlgorithm;
using gpu_test::Rgba;

constexpr Rgba kClear{0, 0, 255, 255}; // the test algorithm's clear colour

class RendererFrameTest : public aurel_test::RendererTest {};

// The frame loop end to end: a triangle drawn with its material's uniform
// buffer, whose contents the material's generator gives every frame.
TEST_F(RendererFrameTest, DrawsWithTheMaterialsUniformsAndFollowsTheirChanges) {
    glm::vec4 color(1.0f, 0.0f, 0.0f, 1.0f);
    Aurel::Entity* root = setRoot();
    aurel_test::Triangle triangle =
        aurel_test::addTriangle(*root, aurel_test::addColoredTriangleProgram(*root), &color);
    TriangleAlgorithm* algorithm = install(makeAlgorithm());
    start();
    frames(3);

    auto pixels = algorithm->lastFramePixels();
    EXPECT_EQ(at(pixels, 64, 32, 32), gpu_test::kRed);
    EXPECT_EQ(at(pixels, 64, 2, 2), kClear);
    EXPECT_EQ(at(pixels, 64, 61, 61), kClear);

    // The frame recorded after the change shows it (two frames are in flight:
    // its pixels are there once its slot's fence has passed).
    color = glm::vec4(0.0f, 1.0f, 0.0f, 1.0f);
    frames(1);
    pixels = algorithm->lastFramePixels();
    EXPECT_EQ(at(pixels, 64, 32, 32), gpu_test::kGreen);

    // A new generator is a material change: its bind groups are made again.
    triangle.material->setUniformDataGenerator([](uint32_t, uint32_t) {
        const glm::vec4 white(1.0f);
        std::vector<std::byte> bytes(sizeof(white));
        std::memcpy(bytes.data(), &white, sizeof(white));
        return bytes;
    });
    frames(1);
    EXPECT_EQ(at(algorithm->lastFramePixels(), 64, 32, 32), gpu_test::kWhite);
    EXPECT_EQ(renderer().materials().size(), 1u);
    EXPECT_EQ(renderer().meshes().size(), 1u);
}

TEST_F(RendererFrameTest, WithNoRenderTargetsNothingIsRendered) {
    setRoot();
    auto algorithm = std::make_unique<TriangleAlgorithm>();
    TriangleAlgorithm* installed = install(std::move(algorithm));
    start();
    EXPECT_FALSE(renderer().prepareFrame());
    frames(2);
    EXPECT_EQ(installed->updates, 0);
}

// A changed size re-creates the target and says so; a zero size (a minimised
// window) keeps the old images, and rendering goes on.
TEST_F(RendererFrameTest, FollowsTheExtentWatcher) {
    aurel_test::NamedLogCapture log("renderer");
    glm::vec4 color(1.0f, 0.0f, 0.0f, 1.0f);
    Aurel::Entity* root = setRoot();
    aurel_test::addTriangle(*root, aurel_test::addColoredTriangleProgram(*root), &color);
    TriangleAlgorithm* algorithm = install(makeAlgorithm());
    start();
    frames(2);
    Aurel::RenderTarget* target = renderer().renderTarget(0);
    ASSERT_NE(target, nullptr);
    const auto firstImage = target->texture(0);

    watcher->w = 96;
    watcher->h = 80;
    frames(1);
    EXPECT_EQ(log.count(spdlog::level::warn, "SURFACE EXTENT HAS CHANGED FROM 64, 64 TO 96, 80"), 1u);
    EXPECT_EQ(target->width(), 96u);
    EXPECT_EQ(target->height(), 80u);
    EXPECT_NE(target->texture(0), firstImage);
    EXPECT_FALSE(manager()->getTexture(firstImage));
    auto pixels = algorithm->lastFramePixels();
    ASSERT_EQ(algorithm->lastFrameExtent(), std::make_pair(96u, 80u));
    EXPECT_EQ(at(pixels, 96, 48, 40), gpu_test::kRed);
    EXPECT_EQ(at(pixels, 96, 94, 2), kClear);

    const auto keptImage = target->texture(0);
    const int updatesBefore = algorithm->updates;
    watcher->w = 0;
    watcher->h = 0;
    frames(3);
    EXPECT_EQ(target->texture(0), keptImage) << "minimised: the images stay";
    EXPECT_EQ(target->width(), 96u);
    EXPECT_EQ(algorithm->updates, updatesBefore + 3) << "frames go on while minimised";
    EXPECT_EQ(at(algorithm->lastFramePixels(), 96, 48, 40), gpu_test::kRed);

    watcher->w = 50;
    watcher->h = 40;
    frames(1);
    EXPECT_NE(target->texture(0), keptImage);
    EXPECT_EQ(algorithm->lastFrameExtent(), std::make_pair(50u, 40u));
    EXPECT_EQ(at(algorithm->lastFramePixels(), 50, 25, 20), gpu_test::kRed);
}

// A mesh that leaves the scene gives its GPU buffer up; the GPU layer keeps
// the memory while a submitted frame may read it. These frames are waited
// for, so once the next one is done nothing of the buffer is left.
TEST_F(RendererFrameTest, ARemovedMeshReleasesItsBufferOnceNoFrameCanReadIt) {
    glm::vec4 color(1.0f, 0.0f, 0.0f, 1.0f);
    Aurel::Entity* root = setRoot();
    aurel_test::Triangle triangle =
        aurel_test::addTriangle(*root, aurel_test::addColoredTriangleProgram(*root), &color);
    TriangleAlgorithm* algorithm = install(makeAlgorithm());
    start();
    frames(3);
    Aurel::Buffer* vertices = triangle.mesh->vertexBuffers.get().front();
    const auto* resource = renderer().buffers().find(vertices);
    ASSERT_NE(resource, nullptr);
    const auto handle = resource->buffer.handle();
    const size_t allocations = liveAllocations();

    root->takeChild(triangle.mesh).reset();
    frames(1);
    EXPECT_EQ(renderer().meshes().size(), 0u);
    EXPECT_EQ(renderer().buffers().find(vertices), nullptr);
    frames(1);
    EXPECT_FALSE(manager()->getBuffer(handle));
    EXPECT_EQ(liveAllocations(), allocations - 1);
    EXPECT_EQ(at(algorithm->lastFramePixels(), 64, 32, 32), kClear) << "nothing left to draw";
}

// A stage file that is missing or not SPIR-V is logged, the material is not
// drawn, and the frame goes on (the good triangle is still drawn).
TEST_F(RendererFrameTest, AMaterialWithAMissingOrBrokenShaderIsNotDrawn) {
    aurel_test::NamedLogCapture programLog("shader program");
    aurel_test::NamedLogCapture algorithmLog("render algorithm");
    const std::filesystem::path notSpirV =
        std::filesystem::temp_directory_path() / ("aurel_not_spirv_" + std::to_string(::getpid()) + ".spv");
    std::ofstream(notSpirV) << "#version 450\nvoid main() {}\n";

    glm::vec4 red(1.0f, 0.0f, 0.0f, 1.0f);
    glm::vec4 green(0.0f, 1.0f, 0.0f, 1.0f);
    Aurel::Entity* root = setRoot();
    auto* missing = aurel_test::addProgram(*root, "no/such/file.vert.spv",
                                           aurel_test::testShader("colored_triangle.frag.spv"));
    auto* broken =
        aurel_test::addProgram(*root, notSpirV.string(), aurel_test::testShader("colored_triangle.frag.spv"));
    aurel_test::addTriangle(*root, missing, &red, -0.5f, -0.5f);
    aurel_test::addTriangle(*root, broken, &red, 0.5f, -0.5f);
    aurel_test::addTriangle(*root, aurel_test::addColoredTriangleProgram(*root), &green, 0.0f, 0.5f);
    TriangleAlgorithm* algorithm = install(makeAlgorithm());
    start();
    frames(3);
    std::filesystem::remove(notSpirV);

    EXPECT_GE(programLog.count(spdlog::level::warn, "Failed to open shader file no/such/file.vert.spv"), 1u);
    EXPECT_GE(programLog.count(spdlog::level::warn, "Shader Module Introspection Failed"), 1u);
    EXPECT_GE(algorithmLog.count(spdlog::level::warn, "has no usable vertex and fragment stage"), 2u);
    EXPECT_GE(algorithm->skippedDraws, 2);

    // Clip space y points down: the good triangle sits low in the image.
    const auto pixels = algorithm->lastFramePixels();
    EXPECT_EQ(at(pixels, 64, 16, 16), kClear);
    EXPECT_EQ(at(pixels, 64, 48, 16), kClear);
    EXPECT_EQ(at(pixels, 64, 32, 48), gpu_test::kGreen);
}

// Replacing the algorithm or the scene leaves nothing of the old one behind.
// Counts are taken once idle staging memory and deferred deletions are gone.
constexpr int kSettle = int(Aurel::Render::TransientBufferPool::kIdleFrames) + 4;
TEST_F(RendererFrameTest, SwitchingAlgorithmsAndReplacingTheSceneReleaseEverything) {
    setRoot();
    install(makeAlgorithm());
    start();
    frames(kSettle);
    const size_t emptyAllocations = liveAllocations();
    const auto emptyObjects = liveObjects();

    auto buildScene = [this](glm::vec4* color) {
        auto root = std::make_unique<Aurel::Entity>();
        Aurel::Entity* raw = root.get();
        aurel_test::addTriangle(*raw, aurel_test::addColoredTriangleProgram(*raw), color, -0.4f);
        aurel_test::addTriangle(*raw, aurel_test::addColoredTriangleProgram(*raw), color, 0.4f);
        engine->setRootEntity(std::move(root));
        return raw;
    };
    glm::vec4 color(1.0f, 0.0f, 0.0f, 1.0f);
    Aurel::Entity* root = buildScene(&color);
    frames(kSettle);
    const size_t sceneAllocations = liveAllocations();
    const auto sceneObjects = liveObjects();
    EXPECT_GT(sceneAllocations, emptyAllocations);

    // Another algorithm of the same kind: the old one is detached and hands
    // back everything it made, the new one makes the same again.
    TriangleAlgorithm* second = install(makeAlgorithm());
    ASSERT_NE(previous, nullptr);
    auto* first = static_cast<TriangleAlgorithm*>(previous.get());
    EXPECT_EQ(first->detachedCount, 1);
    EXPECT_EQ(first->renderer(), nullptr);
    EXPECT_EQ(second->attachedCount, 1);
    EXPECT_EQ(second->meshRenderers.size(), 2u) << "the tracked mesh renderers are handed over";
    frames(kSettle);
    previous.reset();
    EXPECT_EQ(liveAllocations(), sceneAllocations);
    EXPECT_EQ(liveObjects(), sceneObjects);
    size_t nullPrograms = 0;
    for (const auto& child : root->children())
        nullPrograms += child->objectName() == "Forward Algorithm Null Shader";
    EXPECT_EQ(nullPrograms, 1u) << "the old algorithm's null program left with it";

    // The same scene again, then an empty one.
    buildScene(&color);
    frames(kSettle);
    EXPECT_EQ(liveAllocations(), sceneAllocations);
    EXPECT_EQ(liveObjects(), sceneObjects);
    EXPECT_EQ(at(second->lastFramePixels(), 64, 16, 32), gpu_test::kRed);

    setRoot();
    frames(kSettle);
    EXPECT_EQ(renderer().meshes().size(), 0u);
    EXPECT_EQ(renderer().materials().size(), 0u);
    EXPECT_EQ(renderer().buffers().size(), 0u);
    EXPECT_EQ(renderer().shaderPrograms().size(), 1u) << "only the new root's null program";
    EXPECT_TRUE(second->meshRenderers.empty());
    EXPECT_EQ(liveAllocations(), emptyAllocations);
    EXPECT_EQ(liveObjects(), emptyObjects);
}

} // namespace

namespace {

// The sample count is negotiated against the device when the algorithm is
// installed; later a count the device cannot render colour with is refused.
TEST_F(RendererFrameTest, SampleCountsFollowTheDevice) {
    using S = Aurel::RenderAlgorithm::SamplesCount;
    const uint32_t supported = adapter.properties().limits.framebufferColorSampleCounts;
    ASSERT_NE(supported & 1u, 0u);
    setRoot();
    auto owned = makeAlgorithm();
    owned->samples.set(S::Samples64);
    TriangleAlgorithm* algorithm = install(std::move(owned));
    EXPECT_EQ(algorithm->samples.get(), Aurel::negotiateSampleCount(S::Samples64, supported));

    algorithm->samples.set(S::Samples1);
    EXPECT_EQ(algorithm->samples.get(), S::Samples1);
    for (S count : {S::Samples2, S::Samples4, S::Samples8, S::Samples16, S::Samples32, S::Samples64}) {
        algorithm->samples.set(count);
        const S expected = (supported & uint32_t(count)) ? count : S::Samples1;
        EXPECT_EQ(algorithm->samples.get(), expected) << uint32_t(count);
        algorithm->samples.set(S::Samples1);
    }
}

} // namespace

namespace {

// Textures a material names get an image, a view and a sampler; their texels
// (every layer and level in its place) reach the image with the next frame's commands,
// under the synchronisation checks, and go again with the texture.
TEST_F(RendererFrameTest, UploadsTexturesAndReleasesThem) {
    glm::vec4 color(1.0f, 0.0f, 0.0f, 1.0f);
    Aurel::Entity* root = setRoot();
    aurel_test::Triangle triangle =
        aurel_test::addTriangle(*root, aurel_test::addColoredTriangleProgram(*root), &color);
    TriangleAlgorithm* algorithm = install(makeAlgorithm());
    start();
    frames(kSettle);
    const size_t allocations = liveAllocations();

    auto* layered = root->addChild(std::make_unique<Aurel::Texture2D>());
    layered->width.set(4);
    layered->height.set(4);
    layered->mipLevels.set(3);
    layered->arrayLayers.set(2);
    // Per layer 4x4 + 2x2 + 1x1 texels of 4 bytes, layer after layer; every
    // byte of a level says which it is (0x10 * (layer + 1) + level), so a
    // region copied to the wrong level or layer shows in the readback.
    std::vector<uint8_t> texels;
    for (uint8_t layer = 0; layer < 2; ++layer)
        for (uint8_t level = 0; level < 3; ++level)
            texels.insert(texels.end(), size_t(16 >> (2 * level)) * 4, uint8_t(0x10 * (layer + 1) + level));
    layered->pixelData.set(texels);
    auto* empty = root->addChild(std::make_unique<Aurel::Texture2D>());
    empty->width.set(8);
    empty->height.set(8);
    triangle.material->setTexture(1, 0, layered);
    triangle.material->setTexture(1, 1, empty);
    frames(2);

    for (Aurel::Texture* texture :
         {static_cast<Aurel::Texture*>(layered), static_cast<Aurel::Texture*>(empty)}) {
        const auto* resource = renderer().textures().find(texture);
        ASSERT_NE(resource, nullptr);
        EXPECT_TRUE(resource->texture.isValid());
        EXPECT_TRUE(resource->view.isValid());
        EXPECT_TRUE(resource->sampler.isValid());
    }
    EXPECT_EQ(manager()->getTexture(renderer().textures().find(layered)->texture)->arrayLayers, 2u);
    EXPECT_FALSE(renderer().hasPendingUploads());
    EXPECT_EQ(liveAllocations(), allocations + 2 + 1) << "two images and a staging buffer";
    EXPECT_EQ(at(algorithm->lastFramePixels(), 64, 32, 32), gpu_test::kRed);

    // Read back layer 1 at level 1 (2x2) and layer 0 at level 2 (1x1). The readback buffer goes
    // before the allocations are counted again.
    {
        using namespace TarnGpu;
        const Handle<Texture_t> image = renderer().textures().find(layered)->texture.handle();
        Buffer readback = device.createBuffer(
            {.size = 20, .usage = BufferUsageFlagBits::TransferDstBit, .memoryUsage = MemoryUsage::GpuToCpu});
        const auto toLayout = [&](CommandRecorder& recorder, TextureLayout from, TextureLayout to) {
            recorder.textureMemoryBarrier(
                {.srcStages = PipelineStageFlagBit::AllGraphicsBit | PipelineStageFlagBit::TransferBit,
                 .dstStages = PipelineStageFlagBit::AllGraphicsBit | PipelineStageFlagBit::TransferBit,
                 .dstMask = AccessFlagBit::ShaderReadBit | AccessFlagBit::TransferReadBit,
                 .oldLayout = from,
                 .newLayout = to,
                 .texture = image,
                 .range = {.aspectMask = TextureAspectFlagBits::ColorBit}});
        };
        submitAndWait([&](CommandRecorder& recorder) {
            toLayout(recorder, TextureLayout::ShaderReadOnlyOptimal, TextureLayout::TransferSrcOptimal);
            recorder.copyTextureToBuffer(
                {.srcTexture = image,
                 .dstBuffer = readback,
                 .regions = {
                     {.textureSubResource = {.mipLevel = 1, .baseArrayLayer = 1}, .textureExtent = {2, 2, 1}},
                     {.bufferOffset = 16,
                      .textureSubResource = {.mipLevel = 2, .baseArrayLayer = 0},
                      .textureExtent = {1, 1, 1}}}});
            toLayout(recorder, TextureLayout::TransferSrcOptimal, TextureLayout::ShaderReadOnlyOptimal);
        });
        const auto read = gpu_test::readPixels(readback, 5);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(read[i], (Rgba{0x21, 0x21, 0x21, 0x21})) << "layer 1, level 1, texel " << i;
        EXPECT_EQ(read[4], (Rgba{0x12, 0x12, 0x12, 0x12})) << "layer 0, level 2";
    }

    root->takeChild(layered).reset();
    root->takeChild(empty).reset();
    frames(kSettle);
    EXPECT_EQ(renderer().textures().size(), 0u);
    EXPECT_EQ(liveAllocations(), allocations);
}

} // namespace

namespace {

// The renderer's own bookkeeping of what the trackers handed over: a removal
// from the middle moves the last mesh renderer into the gap, and every mesh
// renderer still held keeps finding itself through its id.
TEST_F(RendererFrameTest, MeshRenderersAreHeldOnceAndFoundByTheirIdsAfterRemovals) {
    Aurel::Renderer& renderer = aspect->renderer();
    std::array<Aurel::MeshRenderer, 4> held;
    Aurel::MeshRenderer* const a = &held[0];
    Aurel::MeshRenderer* const b = &held[1];
    Aurel::MeshRenderer* const c = &held[2];
    Aurel::MeshRenderer* const d = &held[3];
    for (Aurel::MeshRenderer* meshRenderer : {a, b, c, d, c})
        renderer.addMeshRenderer(meshRenderer);
    EXPECT_THAT(renderer.meshRenderers(), testing::ElementsAre(a, b, c, d)) << "one entry per mesh renderer";
    const Aurel::Render::ObjectId idOfB = renderer.meshRendererId(b);

    renderer.removeMeshRenderer(b);
    EXPECT_THAT(renderer.meshRenderers(), testing::ElementsAre(a, d, c));
    renderer.removeMeshRenderer(b); // not held any more: nothing happens
    renderer.removeMeshRenderer(c); // the last one leaves no gap
    EXPECT_THAT(renderer.meshRenderers(), testing::ElementsAre(a, d));
    for (Aurel::MeshRenderer* meshRenderer : {a, d})
        EXPECT_EQ(renderer.meshRenderer(renderer.meshRendererId(meshRenderer)), meshRenderer);
    EXPECT_FALSE(renderer.meshRendererId(c).isValid());
    EXPECT_EQ(renderer.meshRenderer(idOfB), nullptr);

    renderer.addMeshRenderer(b);
    EXPECT_THAT(renderer.meshRenderers(), testing::ElementsAre(a, d, b));
    EXPECT_NE(renderer.meshRendererId(b), idOfB) << "a returning mesh renderer gets a new id";
    EXPECT_EQ(renderer.meshRenderer(idOfB), nullptr);
    EXPECT_EQ(renderer.meshRenderer(renderer.meshRendererId(b)), b);
    for (Aurel::MeshRenderer* meshRenderer : {a, d, b})
        renderer.removeMeshRenderer(meshRenderer);
    EXPECT_TRUE(renderer.meshRenderers().empty());
}

} // namespace

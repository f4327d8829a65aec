/*
 * Runs a StereoForwardAlgorithm inside a whole engine, without a window, and judges it by the
 * pixels, buffers and counters it leaves behind. The fixture builds the engine, a stereo camera
 * and a shared vertex-colour material, then hands the algorithm to the render aspect. A test sets
 * properties and adds scene objects, runs a fixed number of frames and reads a target back. Target
 * 0 holds the two eye layers and target 1 the composed image, so the output mode decides which one
 * to read. Expected positions come from the camera's current matrices, so they follow a moved
 * camera.
 */
#include "Aurel/cameras/camera_lens.h"
#include "Aurel/cameras/stereo_camera.h"
#include "Aurel/core/aspect_engine.h"
#include "Aurel/core/entity.h"
#include "Aurel/render/render_aspect.h"
#include "Aurel/render/targets/render_target.h"
#include "Aurel/render/targets/window_extent_watcher.h"
#include "Aurel/scene/buffer.h"
#include "Aurel/scene/light.h"
#include "Aurel/scene/material.h"
#include "Aurel/scene/mesh.h"
#include "Aurel/scene/mesh_renderer.h"
#include "Aurel/scene/spirv_source_shader_program.h"
#include "Aurel/scene/texture_2d.h"
#include "Aurel/spatial/spatial_aspect.h"
#include "Aurel/spatial/srt_transform.h"
#include "Aurel/stereo/stereo_forward_algorithm.h"
#include "TarnGpu/command_recorder.h"
#include "gpu_test_support.h"
#include "render/dubois_reference.h"
#include "spirv_file.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

namespace {

using Aurel::RenderPhase;
using Aurel::StereoForwardAlgorithm;
using Aurel::StereoOutputMode;
using gpu_test::Rgba;

constexpr uint32_t kWidth = 96;
constexpr uint32_t kHeight = 64;

// Stands in for a window: the offscreen targets take their size from here. A scale factor of 1
// keeps one unit of extent equal to one pixel, which the readback sizes and predictedPixel assume.
struct FixedExtent : Aurel::WindowExtentWatcher {
    uint32_t width() const override { return kWidth; }
    uint32_t height() const override { return kHeight; }
    float scaleFactor() const override { return 1.0f; }
};

// Loads a compiled shader by its base name, so "stereo_scene.vert" becomes "stereo_scene.vert.spv"
// in the test shader directory. SPIR-V is a stream of 32-bit words, hence the conversion from
// bytes.
std::vector<uint32_t> testShader(const std::string& name) {
    return aurel_test::toWords(
        aurel_test::readBytes(std::string(AUREL_TEST_SHADER_DIR) + "/" + name + ".spv"));
}

// Position and colour of a vertex, as the test scene shader reads them.
struct Vertex {
    // The field order and packing are the vertex layout that makeQuad declares: position at offset
    // 0 and colour right behind it, at offset 12 of a 28-byte stride with glm's default packing. A
    // new field needs a matching attribute there.
    glm::vec3 position;
    glm::vec4 color;
};

// An overlay that only notes which of its steps ran.
struct CountingOverlay : Aurel::AbstractOverlay {
    void createShaderProgram(Aurel::RenderAlgorithm&) override { ++created; }
    void recordDraws(TarnGpu::RenderPassCommandRecorder&, uint32_t) override { ++drawn; }
    void postPass(TarnGpu::CommandRecorder&, uint32_t) override { ++postPasses; }
    // The counts run from construction and are not reset between frames, so expected values are
    // cumulative: 3 after three composed frames, and still 3 after two more layered ones.
    int created = 0;
    int drawn = 0;
    int postPasses = 0;
};

// An engine with the spatial and render aspects over a two-layer offscreen
// scene target (entry 0) and a one-layer presentation target (entry 1).
class StereoForwardAlgorithmTest : public gpu_test::GpuTest {
protected:
    // Builds the scene bottom up and hands it over last. The raw pointers kept in the fixture stay
    // usable because ownership only moves: children to the root entity, the root to the engine.
    // They are valid until TearDown resets the engine, unless a test takes an object out itself.
    void SetUp() override {
        GpuTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked here before the device is used. The engine then stays null, which TearDown
        // allows for.
        if (HasFailure())
            return;
        engine = std::make_unique<Aurel::AspectEngine>();
        engine->registerAspect(std::make_unique<Aurel::SpatialAspect>());
        // The aspect gets the address of the fixture's device rather than a device of its own, so
        // the engine has to be gone before the base class tears the device down.
        aspect = engine->registerAspect(std::make_unique<Aurel::RenderAspect>(
            Aurel::RenderDeviceDescription{.adapter = adapter, .device = &device}));
        auto rootEntity = std::make_unique<Aurel::Entity>();
        root = rootEntity.get();
        auto cam = std::make_unique<Aurel::StereoCamera>();
        camera = cam.get();
        // The camera comes with its lens.
        lens = static_cast<Aurel::CameraLens*>(camera->lens());
        // The vertical field of view: a quad of size 4 at distance 5 is 4 * 11.1 = 44 pixels high,
        // which is where rows 10 to 54 in the composition tests come from. The near plane at 0.5
        // is the one the clipping test at the end places its quads around.
        lens->fieldOfView = 60.0f;
        lens->aspectRatio = float(kWidth) / float(kHeight);
        lens->nearPlane = 0.5f;
        lens->farPlane = 100.0f;
        root->addChildEntity(std::move(cam));
        // Five units from the origin equals the convergence distance set in placeCamera, so the
        // plane z = 0 is where both eyes see a point at the same pixel.
        placeCamera(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f, 0.0f, -1.0f));

        program = root->addChild(std::make_unique<Aurel::SpirVSourceShaderProgram>());
        program->setObjectName("scene");
        // This shader pair passes the vertex colour through, so objects added without a material
        // of their own show the colour given to makeQuad. Several tests reuse the vertex shader
        // with another fragment shader.
        program->vertexShaderCode = testShader("stereo_scene.vert");
        program->fragmentShaderCode = testShader("stereo_scene.frag");
        material = root->addChild(std::make_unique<Aurel::Material>());
        material->shaderProgram = program;
        engine->setRootEntity(std::move(rootEntity));
        installAlgorithm(Aurel::RenderAlgorithm::SamplesCount::Samples1, false);
        // Set last, once the scene and the algorithm are in place.
        engine->running = true;
    }

    // A new algorithm over the two targets, drawing with `samples` per pixel.
    void installAlgorithm(Aurel::RenderAlgorithm::SamplesCount samples, bool sampleShading) {
        auto owned = std::make_unique<StereoForwardAlgorithm>();
        algorithm = owned.get();
        algorithm->samples = samples;
        algorithm->sampleShading = sampleShading;
        algorithm->camera = camera;
        algorithm->clearColor = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        auto extent = std::make_shared<FixedExtent>();
        // The order of this list gives the target indices used everywhere else: 0 is the scene
        // target with one layer per eye, 1 the single-layer target the composition writes.
        // readTarget takes the same indices, and both targets share one extent so that their
        // pixels correspond.
        algorithm->renderTargets = std::vector<Aurel::RenderTargetRef>{
            {.type = Aurel::RenderTargetRef::Offscreen, .extentWatcher = extent, .layers = 2},
            {.type = Aurel::RenderTargetRef::Offscreen, .extentWatcher = extent, .layers = 1}};
        algorithm->sceneRenderTargetIndex = 0;
        algorithm->presentRenderTargetIndex = 1;
        aspect->setRenderAlgorithm(std::move(owned));
    }

    // Runs even when SetUp stopped early, hence the check for an engine. The order matters: wait
    // until the GPU has finished the frames in flight, destroy the engine with the resources it
    // made on the device, and only then let the base class take the device down.
    void TearDown() override {
        if (engine) {
            device.waitUntilIdle();
            engine.reset();
        }
        GpuTest::TearDown();
    }

    // Moves the camera and recomputes both eye matrices. It also puts the convergence distance and
    // eye separation back to 5 and 0.4, so a test that wants other values must set them after this
    // call and update the matrices itself.
    void placeCamera(const glm::vec3& position, const glm::vec3& direction) {
        camera->position = position;
        camera->viewDirection = direction;
        camera->upVector = glm::vec3(0.0f, 1.0f, 0.0f);
        camera->convergencePlaneDistance = 5.0f;
        camera->interocularDistance = 0.4f;
        camera->updateViewMatrices();
    }

    // A square of side `size` facing +z, centred on `center`, one colour.
    Aurel::Mesh* makeQuad(float size, const glm::vec4& color, const std::string& name) {
        // Two triangles without an index buffer, wound counter-clockwise as seen from +z. That
        // makes six vertices, the number the draw commands of the scissor test have to name. The
        // quad lies around its own origin; addObject places it with a transform.
        const float h = size / 2.0f;
        const std::array<Vertex, 6> vertices{{{{-h, -h, 0}, color},
                                              {{h, -h, 0}, color},
                                              {{h, h, 0}, color},
                                              {{h, h, 0}, color},
                                              {{-h, h, 0}, color},
                                              {{-h, -h, 0}, color}}};
        // The mesh takes its vertices as raw bytes, so the typed array is copied over as it lies
        // in memory. The stride and the colour offset below are taken from the same struct and
        // cannot drift from it.
        std::vector<std::byte> bytes(sizeof(vertices));
        std::memcpy(bytes.data(), vertices.data(), bytes.size());
        auto* mesh = root->addChild(std::make_unique<Aurel::Mesh>());
        mesh->setObjectName(name);
        mesh->setVertices({bytes});
        mesh->setVertexFormat(
            {.buffers = {{.binding = 0, .stride = sizeof(Vertex)}},
             .attributes = {
                 {.location = 0, .binding = 0, .format = TarnGpu::Format::R32G32B32_SFLOAT, .offset = 0},
                 {.location = 1,
                  .binding = 0,
                  .format = TarnGpu::Format::R32G32B32A32_SFLOAT,
                  .offset = offsetof(Vertex, color)}}});
        return mesh;
    }

    // Adds an entity with a transform and a mesh renderer under the root. With no material given
    // it uses the shared vertex-colour one, and with no mask it belongs to no layer. The caller
    // gets the renderer, from which the entity can be reached and taken out of the root again.
    Aurel::MeshRenderer* addObject(Aurel::Mesh* mesh, const glm::vec3& at, Aurel::Material* with = nullptr,
                                   uint32_t layerMask = 0) {
        auto* entity = root->addChildEntity(std::make_unique<Aurel::Entity>());
        entity->layerMask = layerMask;
        auto* transform = entity->addComponent(std::make_unique<Aurel::SrtTransform>());
        transform->translation = at;
        auto* renderer = entity->addComponent(std::make_unique<Aurel::MeshRenderer>());
        renderer->mesh = mesh;
        renderer->material = with ? with : material;
        return renderer;
    }

    // A large quad at the origin coloured by the eye that sees it: kLeftEye in
    // layer 0, kRightEye in layer 1. It lies inside the view of both eyes:
    // lavapipe drops the right eye's share of multiview triangles that have
    // to be clipped (they land in layer 0).
    void addEyeColouredQuad() {
        // At distance 5 a quad of size 4 is about 44 pixels wide and high, so it covers columns 26
        // to 70 and rows 10 to 54 of each eye's image. The sample points of the composition tests
        // are chosen from these bounds.
        auto* eyeProgram = root->addChild(std::make_unique<Aurel::SpirVSourceShaderProgram>());
        eyeProgram->vertexShaderCode = testShader("stereo_scene.vert");
        eyeProgram->fragmentShaderCode = testShader("eye_color.frag");
        auto* eyeMaterial = root->addChild(std::make_unique<Aurel::Material>());
        eyeMaterial->shaderProgram = eyeProgram;
        addObject(makeQuad(4.0f, {1, 1, 1, 1}, "quad"), glm::vec3(0.0f), eyeMaterial);
    }
    // As fractions these are about (0.8, 0.2, 0.4) and (0.1, 0.6, 0.9). The eyes differ in every
    // colour channel by far more than the comparison tolerance, so a swapped or mixed-up eye
    // cannot pass as the other.
    static constexpr Rgba kLeftEye{204, 51, 102, 255};
    static constexpr Rgba kRightEye{26, 153, 230, 255};

    // Runs whole engine frames, one after the other. The per-frame counters of the algorithm
    // describe the last of them, so a test that checks what a change costs runs exactly one frame
    // and reads the counter before the next.
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            engine->processFrame();
    }

    // Every layer of render target `index`, row after row, read after the
    // frames in flight finished. `layout` is the layout the frame left it in.
    std::vector<Rgba> readTarget(uint32_t index, TarnGpu::TextureLayout layout) {
        // Earlier frames may still be writing the target, so the read waits for the whole device
        // first. This also makes it usable between any two calls to frames.
        device.waitUntilIdle();
        Aurel::RenderTarget* target = aspect->renderer().renderTarget(index);
        const uint32_t layers = target->layers();
        // Four bytes a pixel, with the layers stored one behind the other: 96 * 64 * 4 = 24576
        // bytes for the presentation target and twice that for the two-layer scene target.
        const uint64_t size = uint64_t(kWidth) * kHeight * 4 * layers;
        TarnGpu::Buffer buffer = device.createBuffer({.size = size,
                                                      .usage = TarnGpu::BufferUsageFlagBits::TransferDstBit,
                                                      .memoryUsage = TarnGpu::MemoryUsage::GpuToCpu});
        const TarnGpu::TextureSubresourceRange range{.aspectMask = TarnGpu::TextureAspectFlagBits::ColorBit};
        submitAndWait([&](TarnGpu::CommandRecorder& recorder) {
            // The old layout must be the one the image is really in, which is why the caller
            // passes it: a transition from another layout is invalid in Vulkan. The barrier also
            // makes the frame's writes visible to the copy.
            recorder.textureMemoryBarrier({.srcStages = TarnGpu::PipelineStageFlagBit::AllCommandsBit,
                                           .srcMask = TarnGpu::AccessFlagBit::MemoryWriteBit,
                                           .dstStages = TarnGpu::PipelineStageFlagBit::TransferBit,
                                           .dstMask = TarnGpu::AccessFlagBit::TransferReadBit,
                                           .oldLayout = layout,
                                           .newLayout = TarnGpu::TextureLayout::TransferSrcOptimal,
                                           .texture = target->texture(0),
                                           .range = range});
            // One region copies all the layers, tightly packed. Layer 1 therefore starts at pixel
            // 96 * 64 = 6144 of the result, which is how pixelAt can address layer, column and row
            // in one flat vector.
            recorder.copyTextureToBuffer(
                {.srcTexture = target->texture(0),
                 .dstBuffer = buffer.handle(),
                 .regions = {{.textureSubResource = {.aspectMask = TarnGpu::TextureAspectFlagBits::ColorBit,
                                                     .layerCount = layers},
                              .textureExtent = {kWidth, kHeight, 1}}}});
            // Back as the frame left it, for frames drawn after the read.
            recorder.textureMemoryBarrier({.srcStages = TarnGpu::PipelineStageFlagBit::TransferBit,
                                           .srcMask = TarnGpu::AccessFlagBit::None,
                                           .dstStages = TarnGpu::PipelineStageFlagBit::AllCommandsBit,
                                           .dstMask = TarnGpu::AccessFlagBit::None,
                                           .oldLayout = TarnGpu::TextureLayout::TransferSrcOptimal,
                                           .newLayout = layout,
                                           .texture = target->texture(0),
                                           .range = range});
        });
        return gpu_test::readPixels(buffer, size_t(kWidth) * kHeight * layers);
    }

    // Where `point` lands in eye `eye`'s image, in pixels.
    glm::vec2 predictedPixel(const glm::vec3& point, int eye) const {
        // Reads the matrices the camera holds now, so the prediction is for the current pose. Call
        // it while the camera stands as it did in the frame being checked.
        const glm::mat4 view = eye == 0 ? camera->leftEyeViewMatrix.get() : camera->rightEyeViewMatrix.get();
        const glm::vec4 clip = lens->projectionMatrix.get() * view * glm::vec4(point, 1.0f);
        // The perspective divide needs a point in front of the camera; at w = 0 there is no image
        // position.
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        // Normalised y points up and image rows count down, so y is flipped. The origin lands at
        // (48, 32), the image centre, and a point at (0, 1, 0) at row (1 - 0.346) / 2 * 64, about
        // 21. The result is continuous: pixel n spans n to n + 1, so casting to an integer gives
        // the pixel that holds the point.
        return {(ndc.x + 1.0f) / 2.0f * kWidth, (1.0f - ndc.y) / 2.0f * kHeight};
    }

    std::unique_ptr<Aurel::AspectEngine> engine;
    Aurel::RenderAspect* aspect = nullptr;
    Aurel::Entity* root = nullptr;
    Aurel::StereoCamera* camera = nullptr;
    Aurel::CameraLens* lens = nullptr;
    Aurel::SpirVSourceShaderProgram* program = nullptr;
    Aurel::Material* material = nullptr;
    StereoForwardAlgorithm* algorithm = nullptr;
};

// Compares channel by channel, alpha included, so the differences do not add up. The default of 2
// leaves room for rounding where a colour went through blending or composition; colours that pass
// through unchanged are compared with EXPECT_EQ instead.
bool near(const Rgba& a, const Rgba& b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

// The centre of the pixels of `layer` that have `color`; (-1, -1) if none.
glm::vec2 centroid(const std::vector<Rgba>& image, uint32_t layer, const Rgba& color) {
    // Summed in double and divided once at the end, so that the result is accurate to well below a
    // pixel.
    glm::dvec2 sum(0.0);
    int count = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            if (near(gpu_test::pixelAt(image, kWidth, kHeight, layer, x, y), color)) {
                // Half a pixel is added to get the pixel's centre, the same continuous coordinates
                // predictedPixel returns. Two matching pixels at columns 47 and 48 give 48.0.
                sum += glm::dvec2(x + 0.5, y + 0.5);
                ++count;
            }
    // The fallback lies outside the image, so a caller can tell "not found" from any real position
    // by a negative x, and the division by zero is avoided.
    return count ? glm::vec2(sum / double(count)) : glm::vec2(-1.0f);
}

// Draws one object on the focus plane, one before it and one behind it, and compares where each
// eye shows them with the positions the camera matrices predict. The colours identify the objects,
// so one image serves all three.
TEST_F(StereoForwardAlgorithmTest, EachEyeSeesItsOwnViewWithTheCamerasParallax) {
    algorithm->outputMode = StereoOutputMode::Layered;
    // Focus plane at 5 from the camera: z = 0. Nearer at z = 2.5, farther at z = -5.
    const glm::vec3 focus(0.0f, 0.0f, 0.0f);
    // Offset sideways and up, and the farther one down, so that the objects do not hide each
    // other. Seen from the camera the nearer one sits about 5.5 pixels above the centre and the
    // farther one about 4.4 below, while the focus quad reaches 2.2 either way.
    const glm::vec3 nearer(-0.25f, 0.25f, 2.5f);
    const glm::vec3 farther(0.8f, -0.8f, -5.0f);
    // The sizes make the quads about 4.4, 2.2 and 3.3 pixels wide: large enough to cover pixels in
    // both eyes, small enough to stay clear of one another.
    addObject(makeQuad(0.4f, {1, 0, 0, 1}, "focus"), focus);
    addObject(makeQuad(0.1f, {0, 1, 0, 1}, "near"), nearer);
    addObject(makeQuad(0.6f, {0, 0, 1, 1}, "far"), farther);
    frames(3);
    const std::vector<Rgba> image = readTarget(0, TarnGpu::TextureLayout::PresentSrc);

    struct Case {
        const char* name;
        glm::vec3 at;
        Rgba color;
    };
    float parallax[3] = {};
    int i = 0;
    for (const Case& c : {Case{"focus", focus, gpu_test::kRed}, Case{"near", nearer, gpu_test::kGreen},
                          Case{"far", farther, gpu_test::kBlue}}) {
        SCOPED_TRACE(c.name);
        const glm::vec2 left = centroid(image, 0, c.color);
        const glm::vec2 right = centroid(image, 1, c.color);
        // Stops when an eye does not show the object at all; the (-1, -1) of centroid would
        // otherwise go into the parallax as if it were a position.
        ASSERT_GE(left.x, 0.0f);
        ASSERT_GE(right.x, 0.0f);
        const glm::vec2 expectedLeft = predictedPixel(c.at, 0);
        const glm::vec2 expectedRight = predictedPixel(c.at, 1);
        EXPECT_NEAR(left.x, expectedLeft.x, 1.0f);
        EXPECT_NEAR(left.y, expectedLeft.y, 1.0f);
        EXPECT_NEAR(right.x, expectedRight.x, 1.0f);
        EXPECT_NEAR(right.y, expectedRight.y, 1.0f);
        // Filled in the order of the case list: 0 is the focus plane, 1 the nearer object, 2 the
        // farther one. The checks after the loop depend on that order.
        parallax[i++] = right.x - left.x;
    }
    EXPECT_NEAR(parallax[0], 0.0f, 0.5f) << "the focus plane is where both eyes agree";
    // The shift grows with the difference of the inverse distances: about 55.4 * 0.4 * (1/2.5 -
    // 1/5) = 4.4 pixels for the nearer object and 55.4 * 0.4 * (1/5 - 1/10) = 2.2 for the farther
    // one. One pixel is a safe lower bound for both.
    EXPECT_GT(std::abs(parallax[1]), 1.0f);
    EXPECT_GT(std::abs(parallax[2]), 1.0f);
    // A negative product means the two shifts have opposite signs, without fixing which object
    // moves which way.
    EXPECT_LT(parallax[1] * parallax[2], 0.0f) << "nearer and farther shift in opposite directions";
    EXPECT_FALSE(algorithm->composedLastFrame());
}

// Renders one eye-coloured quad and goes through the output modes on the same running algorithm,
// so it also checks that a mode can be changed between frames.
TEST_F(StereoForwardAlgorithmTest, ComposesTheEyesAsTheOutputModeSays) {
    addEyeColouredQuad();
    const Rgba left = kLeftEye;
    const Rgba right = kRightEye;
    // Red and green of the left eye, blue mixed from the right eye.
    const Rgba anaglyph{204, 51, uint8_t(std::lround((0.15 * 0.1 + 0.15 * 0.6 + 0.7 * 0.9) * 255)), 255};
    const Rgba clear{0, 0, 0, 255};

    // Columns to look at, and what each shows; the quad covers the middle of
    // each eye's image, squeezed into a half side by side.
    struct Column {
        uint32_t x;
        Rgba color;
    };
    struct Case {
        StereoOutputMode mode;
        std::vector<Column> columns;
    };
    // Columns 36, 48 and 60 lie inside the quad's 26 to 70 in either eye, and 2 and 94 outside it.
    // The empty colours are placeholders that `filled` replaces.
    const std::vector<Column> centre = {{2, clear}, {36, {}}, {48, {}}, {60, {}}, {kWidth - 2, clear}};
    const auto filled = [&](const Rgba& color) {
        std::vector<Column> columns = centre;
        for (Column& column : columns)
            if (column.x != 2 && column.x != kWidth - 2)
                column.color = color;
        return columns;
    };
    // Side by side halves the column positions: the quad's 26 to 70 become about 13 to 35 in the
    // left half and, moved by 48, 61 to 83 in the right half. The three samples in each half lie
    // inside those ranges, and the outer ones show the clear colour.
    for (const Case& c : {Case{StereoOutputMode::SideBySide,
                               {{2, clear},
                                {18, left},
                                {24, left},
                                {30, left},
                                {66, right},
                                {72, right},
                                {78, right},
                                {94, clear}}},
                          Case{StereoOutputMode::LeftEyeOnly, filled(left)},
                          Case{StereoOutputMode::RightEyeOnly, filled(right)},
                          Case{StereoOutputMode::Anaglyph, filled(anaglyph)}}) {
        SCOPED_TRACE(uint32_t(c.mode));
        algorithm->outputMode = c.mode;
        frames(2);
        const std::vector<Rgba> image = readTarget(1, TarnGpu::TextureLayout::PresentSrc);
        // All three rows lie within the quad's rows 10 to 54, so the expected colour depends on
        // the column alone.
        for (uint32_t y : {24u, kHeight / 2, 40u}) {
            for (const Column& column : c.columns) {
                const Rgba pixel = gpu_test::pixelAt(image, kWidth, kHeight, 0, column.x, y);
                EXPECT_TRUE(near(pixel, column.color)) << column.x << "," << y << ": " << pixel;
            }
        }
        EXPECT_TRUE(algorithm->composedLastFrame());
    }
}

// The outputs that show both eyes over the whole target, with the eyes as
// rendered and swapped. The quad covers eye rows 10 to 54 of 64 and the
// middle columns; column 48 is inside it in both eyes.
TEST_F(StereoForwardAlgorithmTest, ComposesTopBottomRowsAndDuboisAndSwapsTheEyes) {
    addEyeColouredQuad();
    const Rgba clear{0, 0, 0, 255};
    constexpr uint32_t x = kWidth / 2;
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "swapped" : "as rendered");
        // Each mode below is checked for both values. Swapping exchanges the expected colours and
        // leaves the positions alone, so the same sample points serve twice.
        algorithm->eyesSwapped = swapped;
        const Rgba first = swapped ? kRightEye : kLeftEye;
        const Rgba second = swapped ? kLeftEye : kRightEye;

        // Each eye squeezed into its half: the quad's rows 10 to 54 become 5
        // to 27 at the top and 37 to 59 at the bottom.
        algorithm->outputMode = StereoOutputMode::TopBottom;
        frames(2);
        std::vector<Rgba> image = readTarget(1, TarnGpu::TextureLayout::PresentSrc);
        const struct {
            uint32_t y;
            Rgba color;
        } rows[] = {{2, clear},  {8, first},   {16, first},  {25, first},  {30, clear},
                    {34, clear}, {40, second}, {48, second}, {57, second}, {62, clear}};
        for (const auto& row : rows) {
            const Rgba pixel = gpu_test::pixelAt(image, kWidth, kHeight, 0, x, row.y);
            EXPECT_TRUE(near(pixel, row.color)) << "top-bottom, row " << row.y << ": " << pixel;
        }
        EXPECT_TRUE(algorithm->composedLastFrame());

        // Rows alternate by screen row: with the top row on screen row 3, the
        // target's odd rows are the screen's even rows.
        algorithm->outputMode = StereoOutputMode::RowInterleaved;
        algorithm->screenRowOfTop = 3;
        frames(2);
        image = readTarget(1, TarnGpu::TextureLayout::PresentSrc);
        for (uint32_t y = 20; y < 44; ++y) {
            const Rgba pixel = gpu_test::pixelAt(image, kWidth, kHeight, 0, x, y);
            EXPECT_TRUE(near(pixel, (y % 2 == 1) ? first : second))
                << "row-interleaved, row " << y << ": " << pixel;
        }
        // Row 20 was screen row 23, an odd one, while the top row was on screen row 3; now it is
        // screen row 20 and shows the first eye. The same pixel changing its eye shows that the
        // offset is applied. It also puts the property back to 0 for the second pass of the loop.
        algorithm->screenRowOfTop = 0;
        frames(2);
        image = readTarget(1, TarnGpu::TextureLayout::PresentSrc);
        EXPECT_TRUE(near(gpu_test::pixelAt(image, kWidth, kHeight, 0, x, 20), first))
            << "row 20 is an even screen row once the top row is screen row 0";

        algorithm->outputMode = StereoOutputMode::AnaglyphDubois;
        frames(2);
        image = readTarget(1, TarnGpu::TextureLayout::PresentSrc);
        // Computed by a reference implementation from the same two colours. The filter treats the
        // eyes differently, so the swapped pair gives its own expected colour.
        const Rgba expected = aurel_test::duboisAnaglyph(first, second);
        for (uint32_t y : {24u, 32u, 40u}) {
            const Rgba pixel = gpu_test::pixelAt(image, kWidth, kHeight, 0, x, y);
            EXPECT_TRUE(near(pixel, expected))
                << "Dubois, row " << y << ": " << pixel << ", expected " << expected;
        }

        algorithm->outputMode = StereoOutputMode::SideBySide;
        frames(2);
        image = readTarget(1, TarnGpu::TextureLayout::PresentSrc);
        // Columns 24 and 72 are the middles of the two halves; both show column 48 of their eye,
        // well inside the quad.
        EXPECT_TRUE(near(gpu_test::pixelAt(image, kWidth, kHeight, 0, 24, 32), first));
        EXPECT_TRUE(near(gpu_test::pixelAt(image, kWidth, kHeight, 0, 72, 32), second));
    }
}

// Layered output has no composition: swapped, each layer is drawn from the
// other eye's camera.
TEST_F(StereoForwardAlgorithmTest, SwappedLayeredOutputDrawsEachLayerFromTheOtherEye) {
    algorithm->outputMode = StereoOutputMode::Layered;
    algorithm->eyesSwapped = true;
    const glm::vec3 nearer(-0.25f, 0.25f, 2.5f);
    addObject(makeQuad(0.2f, {0, 1, 0, 1}, "near"), nearer);
    frames(3);
    const std::vector<Rgba> image = readTarget(0, TarnGpu::TextureLayout::PresentSrc);
    for (int layer : {0, 1}) {
        SCOPED_TRACE(layer);
        const glm::vec2 seen = centroid(image, uint32_t(layer), gpu_test::kGreen);
        // With the eyes swapped, layer 0 is compared with eye 1 and layer 1 with eye 0. At z = 2.5
        // the two predictions lie more than 3 pixels apart, as checked below, so the 1-pixel
        // tolerance cannot match the wrong eye.
        const glm::vec2 otherEye = predictedPixel(nearer, 1 - layer);
        EXPECT_NEAR(seen.x, otherEye.x, 1.0f);
        EXPECT_NEAR(seen.y, otherEye.y, 1.0f);
    }
    EXPECT_GT(std::abs(predictedPixel(nearer, 0).x - predictedPixel(nearer, 1).x), 3.0f)
        << "the eyes must differ for the test to tell them apart";
}

// A texture whose pixels change while it is drawn gets a new image, view and
// sampler; the material's bind groups must name the new ones (a draw with
// the old, destroyed sampler is what the validation layer reports).
TEST_F(StereoForwardAlgorithmTest, ATextureReplacedWhileDrawnReachesTheNextFrames) {
    algorithm->outputMode = StereoOutputMode::LeftEyeOnly;
    auto* texturedProgram = root->addChild(std::make_unique<Aurel::SpirVSourceShaderProgram>());
    texturedProgram->vertexShaderCode = testShader("stereo_scene.vert");
    texturedProgram->fragmentShaderCode = testShader("textured.frag");
    auto* textured = root->addChild(std::make_unique<Aurel::Material>());
    textured->shaderProgram = texturedProgram;
    auto* texture = root->addChild(std::make_unique<Aurel::Texture2D>());
    // Sets all four texels of a 2 by 2 texture to one colour. Filtering between equal texels gives
    // the same value, so the tests below can compare exactly.
    const auto fill = [texture](std::array<uint8_t, 4> rgba) {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 4; ++i)
            pixels.insert(pixels.end(), rgba.begin(), rgba.end());
        texture->width = 2;
        texture->height = 2;
        texture->pixelData = pixels;
    };
    fill({255, 0, 0, 255});
    textured->setTexture(2, 0, texture);
    addObject(makeQuad(4.0f, {1, 1, 1, 1}, "quad"), glm::vec3(0.0f), textured);
    frames(3);
    EXPECT_EQ(
        gpu_test::pixelAt(readTarget(1, TarnGpu::TextureLayout::PresentSrc), kWidth, kHeight, 0, 48, 32),
        gpu_test::kRed);
    // Same size, other pixels, on a texture that drawn frames already use. The material is not
    // touched, so the new image has to reach its bind groups without setTexture being called
    // again.
    fill({0, 0, 255, 255});
    frames(3);
    EXPECT_EQ(
        gpu_test::pixelAt(readTarget(1, TarnGpu::TextureLayout::PresentSrc), kWidth, kHeight, 0, 48, 32),
        gpu_test::kBlue);
}

// A uniform buffer whose GPU buffer is replaced (every new content of a
// host-visible one, a size change of a device-local one) reaches the draws
// through bind groups built for the new buffer, never the destroyed one (the
// validation layer reports any use of it).
TEST_F(StereoForwardAlgorithmTest, ABufferReplacedWhileBoundReachesTheNextFrames) {
    algorithm->outputMode = StereoOutputMode::Layered;
    auto* colorProgram = root->addChild(std::make_unique<Aurel::SpirVSourceShaderProgram>());
    colorProgram->vertexShaderCode = testShader("stereo_scene.vert");
    colorProgram->fragmentShaderCode = testShader("material_color.frag");
    // Copies the 16 bytes of the colour whatever `size` is, so `size` must be at least 16. The
    // rest of a larger buffer stays zero.
    const auto bytesOf = [](const glm::vec4& color, std::size_t size) {
        std::vector<std::byte> bytes(size);
        std::memcpy(bytes.data(), &color, sizeof(color));
        return bytes;
    };
    struct Case {
        const char* name;
        TarnGpu::MemoryUsage memory;
        TarnGpu::BufferUsageFlags usage;
        std::size_t newSize;
    };
    // The first case keeps the size at 16 bytes and changes the content of a host-visible buffer;
    // the second grows a device-local one from 16 to 64. These are the two ways a buffer is
    // replaced that the comment above describes.
    const Case cases[] = {
        {"host-visible", TarnGpu::MemoryUsage::CpuToGpu,
         TarnGpu::BufferUsageFlagBits::UniformBufferBit | TarnGpu::BufferUsageFlagBits::TransferDstBit, 16},
        {"grown", TarnGpu::MemoryUsage::GpuOnly,
         TarnGpu::BufferUsageFlagBits::UniformBufferBit | TarnGpu::BufferUsageFlagBits::TransferDstBit, 64},
    };
    Aurel::Mesh* quad = makeQuad(4.0f, {1, 1, 1, 1}, "quad");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* buffer = root->addChild(std::make_unique<Aurel::Buffer>());
        buffer->memoryUsage = c.memory;
        buffer->usage = c.usage;
        buffer->data = bytesOf({1, 0, 0, 1}, 16);
        auto* colored = root->addChild(std::make_unique<Aurel::Material>());
        colored->shaderProgram = colorProgram;
        colored->setUniformBuffer(2, 0, buffer);
        Aurel::MeshRenderer* renderer = addObject(quad, glm::vec3(0.0f), colored);
        frames(3);
        EXPECT_EQ(gpu_test::pixelAt(readTarget(0, TarnGpu::TextureLayout::PresentSrc), kWidth, kHeight, 0,
                                    kWidth / 2, kHeight / 2),
                  gpu_test::kRed);
        buffer->data = bytesOf({0, 0, 1, 1}, c.newSize);
        // Past the frames in flight: the old buffer is destroyed by now.
        frames(4);
        EXPECT_EQ(gpu_test::pixelAt(readTarget(0, TarnGpu::TextureLayout::PresentSrc), kWidth, kHeight, 0,
                                    kWidth / 2, kHeight / 2),
                  gpu_test::kBlue);
        // The quads of both cases have the same place and depth. Left in the scene, this one's
        // blue could decide the centre pixel of the next case, which expects red first.
        root->takeChildEntity(renderer->entity.get()).reset();
    }
}

// The render side keeps only ids of what it draws: whatever order a drawn
// object and what it uses are destroyed in between frames (the entity with its
// mesh renderer, the material, the mesh, the uniform buffer and the texture
// the material names), the frames after draw the rest and read nothing that
// is gone (the sanitizer stage runs this under AddressSanitizer).
TEST_F(StereoForwardAlgorithmTest, SceneObjectsDestroyedInAnyOrderBetweenFramesLeaveNothingDangling) {
    algorithm->outputMode = StereoOutputMode::Layered;
    auto* colorProgram = root->addChild(std::make_unique<Aurel::SpirVSourceShaderProgram>());
    colorProgram->vertexShaderCode = testShader("stereo_scene.vert");
    colorProgram->fragmentShaderCode = testShader("material_color.frag");
    // The survivor of every round. At x = -1.2 and size 0.8 it spans -1.6 to -0.8, clear of the
    // doomed quad at 0.8 to 1.6, so each can be checked by one pixel.
    addObject(makeQuad(0.8f, {1, 0, 0, 1}, "kept"), glm::vec3(-1.2f, 0.0f, 0.0f));
    const glm::vec2 keptAt = predictedPixel(glm::vec3(-1.2f, 0.0f, 0.0f), 0);
    const glm::vec2 goneAt = predictedPixel(glm::vec3(1.2f, 0.0f, 0.0f), 0);
    const auto pixel = [&](const glm::vec2& at) {
        return gpu_test::pixelAt(readTarget(0, TarnGpu::TextureLayout::PresentSrc), kWidth, kHeight, 0,
                                 uint32_t(at.x), uint32_t(at.y));
    };

    enum Kind { EntityKind, MaterialKind, MeshKind, BufferKind, TextureKind };
    // Starts in ascending order because next_permutation walks from there to the last arrangement
    // and then returns false. That gives all 5! = 120 orders; a different start would leave some
    // out.
    std::array<int, 5> order{EntityKind, MaterialKind, MeshKind, BufferKind, TextureKind};
    do {
        SCOPED_TRACE(testing::PrintToString(order));
        auto* buffer = root->addChild(std::make_unique<Aurel::Buffer>());
        buffer->usage =
            TarnGpu::BufferUsageFlagBits::UniformBufferBit | TarnGpu::BufferUsageFlagBits::TransferDstBit;
        buffer->data = std::vector<std::byte>(16);
        auto* texture = root->addChild(std::make_unique<Aurel::Texture2D>());
        texture->width = 1;
        texture->height = 1;
        texture->pixelData = std::vector<uint8_t>{0, 0, 255, 255};
        auto* colored = root->addChild(std::make_unique<Aurel::Material>());
        colored->shaderProgram = colorProgram;
        colored->setUniformBuffer(2, 0, buffer);
        colored->setTexture(3, 0, texture);
        // Run every frame: it must only ever be reached while the material lives.
        colored->setUniformDataGenerator([](uint32_t, uint32_t) {
            const glm::vec4 blue(0, 0, 1, 1);
            std::vector<std::byte> bytes(sizeof(blue));
            std::memcpy(bytes.data(), &blue, sizeof(blue));
            return bytes;
        });
        Aurel::Mesh* mesh = makeQuad(0.8f, {1, 1, 1, 1}, "doomed");
        Aurel::Entity* entity = addObject(mesh, glm::vec3(1.2f, 0.0f, 0.0f), colored)->entity.get();
        frames(2);
        // Shows that the doomed object was really drawn before it is taken apart; otherwise the
        // clear pixel at the end would prove nothing.
        ASSERT_EQ(pixel(goneAt), gpu_test::kBlue);

        // Indexed by Kind, so the entries must keep the order of the enum. The entity's entry is
        // null and is not read: entities leave through takeChildEntity, the others through
        // takeChild.
        const std::array<TarnFoundation::Object*, 5> objects{nullptr, colored, mesh, buffer, texture};
        for (const int kind : order) {
            if (kind == EntityKind)
                root->takeChildEntity(entity).reset();
            else
                root->takeChild(objects[std::size_t(kind)]).reset();
            // A frame after every single removal, so that each half-destroyed state is drawn once.
            // With the material first, for example, the next frame finds a mesh renderer whose
            // material is gone.
            frames(1);
        }
        frames(1);
        EXPECT_EQ(pixel(keptAt), gpu_test::kRed);
        EXPECT_EQ(pixel(goneAt), (Rgba{0, 0, 0, 255}));
        // Counts as well as pixels: the kept object must be the one record and the one draw left,
        // with no entry lingering for the destroyed one.
        EXPECT_EQ(algorithm->recordCount(), 1u);
        EXPECT_EQ(algorithm->drawCount(), 1u);
    } while (std::next_permutation(order.begin(), order.end()) && !HasFailure());
}

// A draw must not read a descriptor that was never written: a material whose
// program reads a binding it has nothing for (the buffer it named was
// destroyed) is left out until it names one again. The validation layer
// reports any draw that reads an unwritten descriptor.
TEST_F(StereoForwardAlgorithmTest, AMaterialWithNothingForABindingItsProgramReadsIsNotDrawn) {
    algorithm->outputMode = StereoOutputMode::Layered;
    auto* colorProgram = root->addChild(std::make_unique<Aurel::SpirVSourceShaderProgram>());
    colorProgram->vertexShaderCode = testShader("stereo_scene.vert");
    colorProgram->fragmentShaderCode = testShader("material_color.frag");
    // Each call makes a new buffer owned by the root, so the second colour comes in a buffer of
    // its own and not as new content of the first.
    const auto colorBuffer = [&](const glm::vec4& color) {
        auto* buffer = root->addChild(std::make_unique<Aurel::Buffer>());
        buffer->usage =
            TarnGpu::BufferUsageFlagBits::UniformBufferBit | TarnGpu::BufferUsageFlagBits::TransferDstBit;
        std::vector<std::byte> bytes(sizeof(color));
        std::memcpy(bytes.data(), &color, sizeof(color));
        buffer->data = bytes;
        return buffer;
    };
    auto* colored = root->addChild(std::make_unique<Aurel::Material>());
    colored->shaderProgram = colorProgram;
    Aurel::Buffer* blue = colorBuffer({0, 0, 1, 1});
    colored->setUniformBuffer(2, 0, blue);
    addObject(makeQuad(4.0f, {1, 1, 1, 1}, "quad"), glm::vec3(0.0f), colored);
    const auto centre = [&] {
        return gpu_test::pixelAt(readTarget(0, TarnGpu::TextureLayout::PresentSrc), kWidth, kHeight, 0,
                                 kWidth / 2, kHeight / 2);
    };
    frames(3);
    ASSERT_EQ(centre(), gpu_test::kBlue);

    // Destroys the buffer while the material still names it. The mesh, the entity and the program
    // are untouched, so the missing draw in the next frames comes from the empty binding alone.
    root->takeChild(blue).reset();
    frames(3);
    EXPECT_EQ(algorithm->drawCount(), 0u);
    EXPECT_EQ(centre(), (Rgba{0, 0, 0, 255}));

    // Naming a buffer again is enough to bring the object back; neither the material nor the
    // renderer is made anew.
    colored->setUniformBuffer(2, 0, colorBuffer({1, 0, 0, 1}));
    frames(3);
    EXPECT_EQ(algorithm->drawCount(), 1u);
    EXPECT_EQ(centre(), gpu_test::kRed);
}

TEST_F(StereoForwardAlgorithmTest, OverlaysAreCreatedAndCalledAroundTheComposition) {
    // One frame runs before the overlay exists, so it is added to an algorithm that is already
    // initialised. The output mode stays at its default, which has to compose, since the overlay
    // is expected to be drawn.
    frames(1);
    CountingOverlay overlay;
    algorithm->overlays = std::vector<Aurel::AbstractOverlay*>{&overlay};
    frames(3);
    EXPECT_EQ(overlay.created, 1) << "an overlay added while running is created once";
    EXPECT_EQ(overlay.drawn, 3);
    EXPECT_EQ(overlay.postPasses, 3);
    algorithm->outputMode = StereoOutputMode::Layered;
    frames(2);
    EXPECT_EQ(overlay.drawn, 3) << "no composition, no overlay";
}

// Looks at two half-transparent quads from the front and then from behind. The objects stay as
// they are while the right drawing order reverses, so an order fixed when they were added would
// fail one of the two views.
TEST_F(StereoForwardAlgorithmTest, AlphaPhaseBlendsBackToFrontFromEitherSide) {
    algorithm->outputMode = StereoOutputMode::Layered;
    auto states = std::make_shared<Aurel::RenderStateSet>();
    // Depth is tested but not written, so neither quad hides the other and the blended colour
    // depends purely on the order of the draws.
    states->depthStencil =
        TarnGpu::DepthStencilOptions{.depthTestEnabled = true,
                                     .depthWritesEnabled = false,
                                     .depthCompareOperation = RenderPhase::kNearerDepthPasses};
    states->colorTargets = std::vector<TarnGpu::RenderTargetOptions>{
        {.format = TarnGpu::Format::UNDEFINED,
         .blending = {
             .blendingEnabled = true,
             .color = {.srcFactor = TarnGpu::BlendFactor::SrcAlpha,
                       .dstFactor = TarnGpu::BlendFactor::OneMinusSrcAlpha},
             .alpha = {.srcFactor = TarnGpu::BlendFactor::One, .dstFactor = TarnGpu::BlendFactor::Zero}}}};
    // Replaces the default phases, so both quads are drawn once, by the alpha phase with the
    // states above.
    algorithm->renderPhases =
        std::vector<RenderPhase>{{.type = RenderPhase::Type::Alpha, .renderStates = states}};
    // Added nearest first, so that record order is not back to front.
    addObject(makeQuad(2.0f, {0, 0, 1, 0.5f}, "blue"), glm::vec3(0.0f, 0.0f, 1.0f));
    addObject(makeQuad(2.0f, {1, 0, 0, 0.5f}, "red"), glm::vec3(0.0f, 0.0f, 0.0f));
    frames(3);
    Rgba front = gpu_test::pixelAt(readTarget(0, TarnGpu::TextureLayout::PresentSrc), kWidth, kHeight, 0,
                                   kWidth / 2, kHeight / 2);
    // Red, then blue over it: 0.25 red, 0.5 blue (alpha is the last source's).
    EXPECT_TRUE(near(front, {64, 0, 128, 128}, 3)) << front;

    // From here the red quad is the nearer one. Both quads are seen from their back, so the
    // picture also depends on back faces being drawn.
    placeCamera(glm::vec3(0.0f, 0.0f, -5.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    frames(3);
    Rgba back = gpu_test::pixelAt(readTarget(0, TarnGpu::TextureLayout::PresentSrc), kWidth, kHeight, 0,
                                  kWidth / 2, kHeight / 2);
    // Blue goes first at 0.5, then red over it halves the blue: 0.5 red and 0.25 blue, which is
    // 128 and 64. Alpha is taken from the last source unblended, 0.5 or 128.
    EXPECT_TRUE(near(back, {128, 0, 64, 128}, 3)) << back;
}

TEST_F(StereoForwardAlgorithmTest, LayerFiltersSelectTheirEntities) {
    algorithm->outputMode = StereoOutputMode::Layered;
    Aurel::Mesh* quad = makeQuad(0.5f, {1, 1, 1, 1}, "quad");
    // Masks 0b01, 0b10, 0b11 and 0.
    for (uint32_t mask : {1u, 2u, 3u, 0u})
        addObject(quad, glm::vec3(-1.5f + float(mask), 0.0f, 0.0f), nullptr, mask);
    struct Case {
        RenderPhase::LayerFilter filter;
        uint32_t drawn; // of the four, for the phase mask 0b11
    };
    // Against the phase mask 0b11, AllBits takes the entity with 3 alone, AnyBit those with 1, 2
    // and 3, NoBit the one with 0, and NotAllBits those with 1, 2 and 0. The masks are chosen so
    // that a filter and its opposite add up to the four entities.
    for (const Case& c :
         {Case{RenderPhase::LayerFilter::AllBits, 1}, Case{RenderPhase::LayerFilter::AnyBit, 3},
          Case{RenderPhase::LayerFilter::NoBit, 1}, Case{RenderPhase::LayerFilter::NotAllBits, 3}}) {
        SCOPED_TRACE(uint32_t(c.filter));
        RenderPhase phase = RenderPhase::defaultPhase();
        phase.layerMask = 3;
        phase.layerFilter = c.filter;
        algorithm->renderPhases = std::vector<RenderPhase>{phase};
        frames(2);
        EXPECT_EQ(algorithm->drawCount(), c.drawn);
    }
}

TEST_F(StereoForwardAlgorithmTest, FrustumCullingDropsWhatNeitherEyeCanSee) {
    algorithm->outputMode = StereoOutputMode::Layered;
    Aurel::Mesh* quad = makeQuad(0.5f, {1, 1, 1, 1}, "quad");
    addObject(quad, glm::vec3(0.0f));
    // At distance 5 the view reaches about 4.3 units to either side, so x = 40 is far outside for
    // both eyes.
    addObject(quad, glm::vec3(40.0f, 0.0f, 0.0f)); // far off to the right
    frames(2);
    EXPECT_EQ(algorithm->drawCount(), 2u) << "without culling both are drawn";
    RenderPhase phase = RenderPhase::defaultPhase();
    phase.frustumCulling = true;
    algorithm->renderPhases = std::vector<RenderPhase>{phase};
    frames(2);
    EXPECT_EQ(algorithm->drawCount(), 1u);
}

// Beyond the convergence plane the right eye sees things further left than
// the left eye: at the right edge of its image lies what the left eye does
// not see at all. Culling keeps it.
TEST_F(StereoForwardAlgorithmTest, FrustumCullingKeepsWhatOnlyTheRightEyeSees) {
    algorithm->outputMode = StereoOutputMode::Layered;
    RenderPhase phase = RenderPhase::defaultPhase();
    phase.frustumCulling = true;
    algorithm->renderPhases = std::vector<RenderPhase>{phase};
    // Set directly and not through placeCamera, which would put it back to 5. The close
    // convergence plane drives the two eyes' images far apart at distance 10, and the matrices
    // must be updated before predictedPixel reads them.
    camera->convergencePlaneDistance = 1.0f;
    camera->updateViewMatrices();
    constexpr float kSize = 0.2f;
    // 10 in front of the camera, moved right until the right eye sees it
    // near its right edge.
    glm::vec3 at(0.0f, 0.0f, -5.0f);
    // One step is about 0.03 pixels at this distance, so the loop stops just past column 90, still
    // inside the right eye's image.
    while (predictedPixel(at, 1).x < float(kWidth) - 6.0f)
        at.x += 0.005f;
    // The quad is about 1.1 pixels wide here, so a centre more than 4 pixels past the edge keeps
    // the whole of it out of the left eye's image. Without that, the test would not show that the
    // right eye alone is enough to keep it.
    ASSERT_GT(predictedPixel(at, 0).x, float(kWidth) + 4.0f) << "outside the left eye's view";
    addObject(makeQuad(kSize, {1, 1, 1, 1}, "quad"), at);
    frames(2);
    EXPECT_EQ(algorithm->drawCount(), 1u);
    const std::vector<Rgba> image = readTarget(0, TarnGpu::TextureLayout::PresentSrc);
    const glm::vec2 pixel = predictedPixel(at, 1);
    EXPECT_EQ(gpu_test::pixelAt(image, kWidth, kHeight, 1, uint32_t(pixel.x), uint32_t(pixel.y)),
              gpu_test::kWhite);
}

TEST_F(StereoForwardAlgorithmTest, RemovedMeshRendererFreesItsSlotAndItsPipelineAges) {
    algorithm->outputMode = StereoOutputMode::Layered;
    auto* otherProgram = root->addChild(std::make_unique<Aurel::SpirVSourceShaderProgram>());
    otherProgram->vertexShaderCode = testShader("stereo_scene.vert");
    otherProgram->fragmentShaderCode = testShader("eye_color.frag");
    auto* otherMaterial = root->addChild(std::make_unique<Aurel::Material>());
    otherMaterial->shaderProgram = otherProgram;
    addObject(makeQuad(0.8f, {1, 0, 0, 1}, "kept"), glm::vec3(-1.0f, 0.0f, 0.0f));
    Aurel::MeshRenderer* removed =
        addObject(makeQuad(0.8f, {1, 1, 1, 1}, "removed"), glm::vec3(1.0f, 0.0f, 0.0f), otherMaterial);
    frames(3);
    // The two materials use different programs, so each object needs a pipeline of its own.
    ASSERT_EQ(algorithm->pipelineCacheSize(), 2u);
    // A pair of the entity block and the slot inside it. It is read now because the renderer is
    // destroyed below, and the last check compares it with the slot a new renderer gets.
    const auto removedSlot = algorithm->entitySlotOf(removed);
    ASSERT_GE(removedSlot.first, 0);
    const std::vector<Rgba> before = readTarget(0, TarnGpu::TextureLayout::PresentSrc);

    root->takeChildEntity(removed->entity.get()).reset();
    // The frame of the removal is the first whose afterRender finds the
    // pipeline unused, after the one of its last use.
    frames(9);
    EXPECT_EQ(algorithm->pipelineCacheSize(), 2u) << "kept through ten frames without use";
    EXPECT_EQ(algorithm->drawCount(), 1u);
    frames(1);
    EXPECT_EQ(algorithm->pipelineCacheSize(), 1u) << "gone after the eleventh";

    const std::vector<Rgba> after = readTarget(0, TarnGpu::TextureLayout::PresentSrc);
    // The kept quad has to stay where it was in both eyes: freeing another object's slot must not
    // disturb the matrix it is drawn with.
    for (uint32_t layer = 0; layer < 2; ++layer)
        EXPECT_NEAR(centroid(after, layer, gpu_test::kRed).x, centroid(before, layer, gpu_test::kRed).x,
                    0.01f);
    EXPECT_LT(centroid(after, 0, gpu_test::kWhite).x, 0.0f) << "the removed one is not drawn";

    // The freed slot is the next one taken.
    Aurel::MeshRenderer* added = addObject(makeQuad(0.1f, {1, 1, 1, 1}, "added"), glm::vec3(0.0f));
    frames(1);
    EXPECT_EQ(algorithm->entitySlotOf(added), removedSlot);
}

// The camera and lights bind groups of a program's pipeline layout go with
// the program.
TEST_F(StereoForwardAlgorithmTest, TheBindGroupsOfAGoneProgramsLayoutGoWithIt) {
    algorithm->outputMode = StereoOutputMode::Layered;
    addObject(makeQuad(0.5f, {1, 0, 0, 1}, "kept"), glm::vec3(-1.0f, 0.0f, 0.0f));
    frames(2);
    ASSERT_EQ(algorithm->layoutBindGroupCount(), 1u);
    auto* otherProgram = root->addChild(std::make_unique<Aurel::SpirVSourceShaderProgram>());
    otherProgram->vertexShaderCode = testShader("stereo_scene.vert");
    otherProgram->fragmentShaderCode = testShader("eye_color.frag");
    auto* otherMaterial = root->addChild(std::make_unique<Aurel::Material>());
    otherMaterial->shaderProgram = otherProgram;
    Aurel::MeshRenderer* other =
        addObject(makeQuad(0.5f, {1, 1, 1, 1}, "other"), glm::vec3(1.0f, 0.0f, 0.0f), otherMaterial);
    frames(2);
    ASSERT_EQ(algorithm->layoutBindGroupCount(), 2u);

    // Taken out user before used: the entity, then its material, then the program. The first
    // object shares none of them and keeps its own layout, so one entry remains.
    root->takeChildEntity(other->entity.get()).reset();
    root->takeChild(otherMaterial).reset();
    root->takeChild(otherProgram).reset();
    frames(2);
    EXPECT_EQ(algorithm->layoutBindGroupCount(), 1u);
    EXPECT_EQ(algorithm->drawCount(), 1u);
}

// Two entities moved at either end of one entity block upload their two
// matrices, not the block between them; the others keep their places.
TEST_F(StereoForwardAlgorithmTest, EntitiesMovedFarApartUploadOnlyTheirOwnMatrices) {
    algorithm->outputMode = StereoOutputMode::Layered;
    Aurel::Mesh* quad = makeQuad(0.1f, {1, 0, 0, 1}, "quad");
    std::vector<Aurel::MeshRenderer*> renderers;
    for (int i = 0; i < 40; ++i)
        renderers.push_back(addObject(quad, glm::vec3(-2.0f + 0.1f * float(i), -1.0f, 0.0f)));
    frames(3);
    // Two views of seven 4 by 4 float matrices each: 2 * 7 * 64 bytes. The camera is uploaded
    // every frame, so this is the least a frame uploads.
    constexpr uint64_t kCamera = 896;
    ASSERT_EQ(algorithm->uploadedBytes(), kCamera);
    const auto [firstBlock, firstSlot] = algorithm->entitySlotOf(renderers.front());
    const auto [lastBlock, lastSlot] = algorithm->entitySlotOf(renderers.back());
    ASSERT_EQ(firstBlock, lastBlock) << "the fixture fits in one block";
    // Makes sure the two moved entities are far apart in the block. An upload of the whole range
    // between them would then take more than 31 strides and could not be mistaken for the two
    // expected.
    ASSERT_GT(lastSlot, firstSlot + 30u);

    renderers.front()->entity.get()->component<Aurel::SrtTransform>()->translation =
        glm::vec3(-0.5f, 0.5f, 0.0f);
    renderers.back()->entity.get()->component<Aurel::SrtTransform>()->translation =
        glm::vec3(0.5f, 0.5f, 0.0f);
    frames(1);
    EXPECT_EQ(algorithm->uploadedBytes(), kCamera + 2 * algorithm->entityStride());
    frames(1);
    const std::vector<Rgba> image = readTarget(0, TarnGpu::TextureLayout::PresentSrc);
    for (const glm::vec3 position : {glm::vec3(-0.5f, 0.5f, 0.0f), glm::vec3(0.5f, 0.5f, 0.0f)}) {
        const glm::vec2 at = predictedPixel(position, 0);
        EXPECT_EQ(gpu_test::pixelAt(image, kWidth, kHeight, 0, uint32_t(at.x), uint32_t(at.y)),
                  gpu_test::kRed);
    }
    // Entity 20 of the row, at x = -2 + 0.1 * 20 = 0, was not moved and not uploaded again.
    const glm::vec2 middle = predictedPixel(glm::vec3(-2.0f + 0.1f * 20.0f, -1.0f, 0.0f), 0);
    EXPECT_EQ(gpu_test::pixelAt(image, kWidth, kHeight, 0, uint32_t(middle.x), uint32_t(middle.y)),
              gpu_test::kRed)
        << "an entity between them is still drawn where it was";
}

// A frame uploads what changed: an unchanged scene only the camera, a moved
// entity its own matrix besides; what the buffers hold stays right (pixels).
TEST_F(StereoForwardAlgorithmTest, AnUnchangedSceneUploadsOnlyTheCamera) {
    algorithm->outputMode = StereoOutputMode::Layered;
    Aurel::Mesh* quad = makeQuad(0.5f, {1, 0, 0, 1}, "quad");
    std::vector<Aurel::MeshRenderer*> renderers;
    for (int i = 0; i < 3; ++i)
        renderers.push_back(addObject(quad, glm::vec3(-1.0f + float(i), 0.0f, 0.0f)));
    // The light makes the scene have something in its lights buffer too; the byte count below
    // shows that it is not uploaded again either while nothing changes.
    root->addChildEntity(std::make_unique<Aurel::Entity>())->addComponent(std::make_unique<Aurel::Light>());
    frames(3);
    constexpr uint64_t kCamera = 896;
    EXPECT_EQ(algorithm->uploadedBytes(), kCamera);
    EXPECT_EQ(algorithm->matricesRead(), 0u) << "nothing moved, no matrix is read";

    auto* moved = renderers[1]->entity.get()->component<Aurel::SrtTransform>();
    // One unit up is about 11 pixels, twice the quad's 5.5, so its old and new places do not
    // overlap and can be checked by one pixel each.
    moved->translation = glm::vec3(0.0f, 1.0f, 0.0f);
    frames(1);
    EXPECT_EQ(algorithm->uploadedBytes(), kCamera + algorithm->entityStride()) << "one matrix besides";
    EXPECT_EQ(algorithm->matricesRead(), 1u);
    // The cost lasts for one frame: with no further change the upload falls back to the camera
    // alone, while the picture keeps the new position.
    frames(1);
    EXPECT_EQ(algorithm->uploadedBytes(), kCamera);
    EXPECT_EQ(algorithm->matricesRead(), 0u);
    const std::vector<Rgba> image = readTarget(0, TarnGpu::TextureLayout::PresentSrc);
    const glm::vec2 at = predictedPixel(glm::vec3(0.0f, 1.0f, 0.0f), 0);
    EXPECT_EQ(gpu_test::pixelAt(image, kWidth, kHeight, 0, uint32_t(at.x), uint32_t(at.y)), gpu_test::kRed);
    const glm::vec2 left = predictedPixel(glm::vec3(0.0f), 0);
    EXPECT_NE(gpu_test::pixelAt(image, kWidth, kHeight, 0, uint32_t(left.x), uint32_t(left.y)),
              gpu_test::kRed)
        << "not where it was";

    // An entity moved by its parent: its world matrix changed, its own
    // transform did not.
    auto* parent = root->addChildEntity(std::make_unique<Aurel::Entity>());
    auto* parentTransform = parent->addComponent(std::make_unique<Aurel::SrtTransform>());
    auto* child = parent->addChildEntity(std::make_unique<Aurel::Entity>());
    child->addComponent(std::make_unique<Aurel::SrtTransform>());
    child->addComponent(std::make_unique<Aurel::MeshRenderer>())->mesh =
        makeQuad(0.5f, {0, 0, 1, 1}, "child");
    child->component<Aurel::MeshRenderer>()->material = material;
    // Absorbs the upload that adding the child costs, so that the count after the parent's move
    // stands for that move alone.
    frames(2);
    EXPECT_EQ(algorithm->matricesRead(), 0u);
    parentTransform->translation = glm::vec3(0.0f, -1.0f, 0.0f);
    frames(1);
    // One, not two: the parent has nothing to draw, so the child's world matrix is the one that is
    // read.
    EXPECT_EQ(algorithm->matricesRead(), 1u);
    const glm::vec2 below = predictedPixel(glm::vec3(0.0f, -1.0f, 0.0f), 0);
    EXPECT_EQ(gpu_test::pixelAt(readTarget(0, TarnGpu::TextureLayout::PresentSrc), kWidth, kHeight, 0,
                                uint32_t(below.x), uint32_t(below.y)),
              gpu_test::kBlue);
}

// A phase's draw list is built and sorted again only when what it draws or
// what with changed; a frame in which only the camera or an entity moved
// reuses it. Each kind of change still reaches the picture.
TEST_F(StereoForwardAlgorithmTest, DrawListsAreBuiltAgainOnlyWhenWhatIsDrawnChanges) {
    algorithm->outputMode = StereoOutputMode::Layered;
    const glm::vec3 leftAt(-1.2f, 0.0f, 0.0f), rightAt(1.2f, 0.0f, 0.0f), middleAt(0.0f);
    addObject(makeQuad(0.8f, {1, 0, 0, 1}, "left"), leftAt);
    // In layer 1, unlike the quad on the left, which has mask 0. The last case relies on this: a
    // phase for layer 1 keeps this quad and drops the left one.
    Aurel::MeshRenderer* right = addObject(makeQuad(0.8f, {1, 1, 1, 1}, "right"), rightAt, nullptr, 1);
    auto* eyeProgram = root->addChild(std::make_unique<Aurel::SpirVSourceShaderProgram>());
    eyeProgram->vertexShaderCode = testShader("stereo_scene.vert");
    eyeProgram->fragmentShaderCode = testShader("eye_color.frag");
    auto* eyeMaterial = root->addChild(std::make_unique<Aurel::Material>());
    eyeMaterial->shaderProgram = eyeProgram;
    Aurel::Mesh* blueQuad = makeQuad(0.8f, {0, 0, 1, 1}, "blue");
    Aurel::MeshRenderer* added = nullptr;
    // Predicts the position anew at each call, so the checks stay right after the camera is moved
    // below.
    const auto pixel = [&](const glm::vec3& at) {
        const glm::vec2 p = predictedPixel(at, 0);
        return gpu_test::pixelAt(readTarget(0, TarnGpu::TextureLayout::PresentSrc), kWidth, kHeight, 0,
                                 uint32_t(p.x), uint32_t(p.y));
    };
    frames(3);
    ASSERT_EQ(pixel(rightAt), gpu_test::kWhite);

    // Nothing drawn changes: the camera turns a little, an entity moves.
    placeCamera(glm::vec3(0.1f, 0.0f, 5.0f), glm::vec3(0.0f, 0.0f, -1.0f));
    right->entity.get()->component<Aurel::SrtTransform>()->translation = rightAt + glm::vec3(0, 0.01f, 0);
    frames(1);
    EXPECT_EQ(algorithm->drawListsBuilt(), 0u);
    EXPECT_EQ(algorithm->drawCount(), 2u);

    const Rgba clear{0, 0, 0, 255};
    struct Case {
        const char* name;
        std::function<void()> change;
        glm::vec3 at;
        Rgba color;
    };
    RenderPhase layerOne = RenderPhase::defaultPhase();
    layerOne.layerMask = 1;
    // The cases build on one another and must run in this order: the entity removed in the fourth
    // is the one the third stored in `added`. Each lambda works on the live scene through
    // references.
    const Case cases[] = {
        {"mesh swapped", [&] { right->mesh = blueQuad; }, rightAt, gpu_test::kBlue},
        {"material swapped", [&] { right->material = eyeMaterial; }, rightAt, kLeftEye},
        {"entity added", [&] { added = addObject(blueQuad, middleAt, nullptr, 1); }, middleAt,
         gpu_test::kBlue},
        {"entity removed", [&] { root->takeChildEntity(added->entity.get()).reset(); }, middleAt, clear},
        {"phases changed", [&] { algorithm->renderPhases = std::vector<RenderPhase>{layerOne}; }, leftAt,
         clear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        // Exactly one frame before the counter is read, since it describes the last frame alone.
        // The second frame then shows that the rebuilt list is reused.
        frames(1);
        EXPECT_EQ(algorithm->drawListsBuilt(), 1u);
        frames(1);
        EXPECT_EQ(algorithm->drawListsBuilt(), 0u) << "reused once nothing changed";
        EXPECT_EQ(pixel(c.at), c.color);
    }
}

TEST_F(StereoForwardAlgorithmTest, UniformBuffersHoldTheRecordsAndRespectTheAlignment) {
    addObject(makeQuad(0.5f, {1, 1, 1, 1}, "quad"), glm::vec3(0.0f));
    // Nine lights with intensities 0.1 to 0.9, one more than the buffer is expected to hold.
    for (int i = 0; i < 9; ++i) {
        auto* entity = root->addChildEntity(std::make_unique<Aurel::Entity>());
        entity->addComponent(std::make_unique<Aurel::Light>())->intensity = 0.1f * float(i + 1);
    }
    frames(3);
    const uint64_t alignment = adapter.properties().limits.minUniformBufferOffsetAlignment;
    // Vulkan requires uniform buffer offsets to be multiples of this limit, so the distance
    // between two entities' matrices must be one as well. A matrix takes 64 bytes; with a limit of
    // 256, for example, the stride has to be at least 256.
    EXPECT_EQ(algorithm->entityStride() % alignment, 0u);
    EXPECT_GE(algorithm->entityStride(), 64u);

    // Copies the buffer on the GPU into one that the CPU can map, after waiting for the frames
    // that use it, so it works wherever the source lives in memory.
    const auto readBuffer = [&](TarnGpu::Handle<TarnGpu::Buffer_t> source, uint64_t size) {
        device.waitUntilIdle();
        TarnGpu::Buffer buffer = device.createBuffer({.size = size,
                                                      .usage = TarnGpu::BufferUsageFlagBits::TransferDstBit,
                                                      .memoryUsage = TarnGpu::MemoryUsage::GpuToCpu});
        submitAndWait([&](TarnGpu::CommandRecorder& recorder) {
            recorder.copyBuffer({.src = source, .dst = buffer.handle(), .byteSize = size});
        });
        std::vector<std::byte> bytes(size);
        std::memcpy(bytes.data(), buffer.map(), size);
        buffer.unmap();
        return bytes;
    };
    const std::vector<std::byte> cameraBytes = readBuffer(algorithm->cameraBuffer(), 896);
    const auto& views = algorithm->cameraData();
    for (uint32_t view = 0; view < 2; ++view) {
        // Listed in the order the shaders read them. Compared byte for byte at 448 = 7 * 64 bytes
        // per view, so a reordered, missing or padded matrix in the buffer fails the test.
        const glm::mat4 matrices[7] = {views[view].view,           views[view].inverseView,
                                       views[view].projection,     views[view].inverseProjection,
                                       views[view].viewProjection, views[view].inverseViewProjection,
                                       views[view].viewport};
        EXPECT_EQ(std::memcmp(cameraBytes.data() + 448 * view, matrices, sizeof(matrices)), 0)
            << "view " << view;
    }
    EXPECT_EQ(views[0].view, camera->leftEyeViewMatrix.get());
    EXPECT_EQ(views[1].view, camera->rightEyeViewMatrix.get());

    const std::vector<std::byte> lightBytes = readBuffer(algorithm->lightsBuffer(), 656);
    int32_t count = 0;
    std::memcpy(&count, lightBytes.data() + 640, 4);
    // Eight of the nine lights: the surplus one is left out of the count. The first record must
    // still be the first light added, with intensity 0.1.
    EXPECT_EQ(count, 8);
    float firstIntensity = 0.0f;
    std::memcpy(&firstIntensity, lightBytes.data() + offsetof(Aurel::Light::GpuRecord, intensity), 4);
    EXPECT_FLOAT_EQ(firstIntensity, 0.1f);
}

// A draw command's scissor holds for that draw alone: the next one without a
// rectangle of its own covers the whole target again.
TEST_F(StereoForwardAlgorithmTest, EachDrawHasItsOwnScissor) {
    algorithm->outputMode = StereoOutputMode::Layered;
    Aurel::MeshRenderer* renderer = addObject(makeQuad(4.0f, {1, 1, 1, 1}, "quad"), glm::vec3(0.0f));
    // Covers columns 28 to 35 and rows 12 to 19, a part of the quad's 26 to 70 by 10 to 54. The
    // pixel (30, 14) lies inside it and the centre (48, 32) outside, and both lie on the quad.
    const Aurel::MeshRenderer::DrawCommand corner{
        .count = 6, .scissorX = 28, .scissorY = 12, .scissorWidth = 8, .scissorHeight = 8};
    const Aurel::MeshRenderer::DrawCommand whole{.count = 6};
    struct Case {
        const char* name;
        std::vector<Aurel::MeshRenderer::DrawCommand> commands;
        Rgba center;
    };
    // The second case is the one that catches a leak: if the corner's rectangle stayed in force,
    // the draw after it would not reach the centre. The third shows that the reverse order loses
    // nothing either.
    for (const Case& c : {Case{"the corner alone", {corner}, Rgba{0, 0, 0, 255}},
                          Case{"the corner, then the whole target", {corner, whole}, gpu_test::kWhite},
                          Case{"the whole target, then the corner", {whole, corner}, gpu_test::kWhite}}) {
        SCOPED_TRACE(c.name);
        renderer->drawCommands = c.commands;
        frames(2);
        const std::vector<Rgba> image = readTarget(0, TarnGpu::TextureLayout::PresentSrc);
        for (uint32_t layer = 0; layer < 2; ++layer) {
            EXPECT_EQ(gpu_test::pixelAt(image, kWidth, kHeight, layer, 30, 14), gpu_test::kWhite);
            EXPECT_EQ(gpu_test::pixelAt(image, kWidth, kHeight, layer, kWidth / 2, kHeight / 2), c.center);
        }
    }
}

TEST_F(StereoForwardAlgorithmTest, EmptySceneClearsBothLayers) {
    algorithm->outputMode = StereoOutputMode::Layered;
    // A colour other than the fixture's black, so the pixels can only come from a clear that used
    // the new value, in both layers.
    algorithm->clearColor = glm::vec4(0.0f, 1.0f, 0.0f, 1.0f);
    frames(2);
    const std::vector<Rgba> image = readTarget(0, TarnGpu::TextureLayout::PresentSrc);
    for (uint32_t layer = 0; layer < 2; ++layer)
        EXPECT_EQ(gpu_test::pixelAt(image, kWidth, kHeight, layer, kWidth / 3, kHeight / 3),
                  gpu_test::kGreen);
}

// Vulkan keeps clip depth 0..1: a surface just beyond the near plane is
// drawn in both eyes, one just before it is clipped away, whatever the depth
// test lets through.
TEST_F(StereoForwardAlgorithmTest, DrawsFromTheNearPlaneOnAndNothingBeforeIt) {
    algorithm->outputMode = StereoOutputMode::Layered;
    Aurel::Mesh* quad = makeQuad(0.05f, {1, 1, 1, 1}, "quad");
    struct Case {
        float distance; // in front of the camera, near plane at 0.5
        bool drawn;
    };
    for (const Case& c : {Case{0.51f, true}, Case{0.49f, false}}) {
        SCOPED_TRACE(c.distance);
        // Measured along the view direction from the camera itself, so the distance is the depth
        // compared with the near plane.
        const glm::vec3 at = camera->position.get() + c.distance * camera->viewDirection.get();
        Aurel::MeshRenderer* renderer = addObject(quad, at);
        frames(2);
        const std::vector<Rgba> image = readTarget(0, TarnGpu::TextureLayout::PresentSrc);
        const Rgba expected = c.drawn ? gpu_test::kWhite : Rgba{0, 0, 0, 255};
        for (int eye = 0; eye < 2; ++eye) {
            const glm::vec2 pixel = predictedPixel(at, eye);
            // This close the eyes see the quad about 20 pixels to either side of the centre. The
            // check makes sure it is still within the image, so that a missing quad means clipping
            // at the near plane and not at a side.
            ASSERT_TRUE(pixel.x > 0 && pixel.x < kWidth && pixel.y > 0 && pixel.y < kHeight) << "eye " << eye;
            EXPECT_EQ(gpu_test::pixelAt(image, kWidth, kHeight, eye, uint32_t(pixel.x), uint32_t(pixel.y)),
                      expected)
                << "eye " << eye;
        }
        // The next case's quad lands on nearly the same pixels. The white of this one would
        // otherwise show where the clipped quad is expected to leave the clear colour.
        root->takeChildEntity(renderer->entity.get()).reset();
    }
}

// Multisampled passes shade once per pixel unless asked to shade every
// sample: the shader tells the two apart by where it runs inside the pixel.
TEST_F(StereoForwardAlgorithmTest, SamplesAreShadedOneByOneOnlyWhenAskedTo) {
    auto* positionProgram = root->addChild(std::make_unique<Aurel::SpirVSourceShaderProgram>());
    positionProgram->vertexShaderCode = testShader("stereo_scene.vert");
    positionProgram->fragmentShaderCode = testShader("sample_position.frag");
    auto* positionMaterial = root->addChild(std::make_unique<Aurel::Material>());
    positionMaterial->shaderProgram = positionProgram;
    addObject(makeQuad(4.0f, {1, 1, 1, 1}, "quad"), glm::vec3(0.0f), positionMaterial);
    // The limit is a set of bits in which the bit of value 4 stands for four samples. Shading
    // every sample is a separate optional feature, so both are needed.
    if (!(adapter.properties().limits.framebufferColorSampleCounts & 4u) ||
        !adapter.features().sampleRateShading)
        GTEST_SKIP() << "the device cannot shade 4 samples one by one";
    struct Case {
        bool sampleShading;
        int red;
    };
    for (const Case& c : {Case{false, 0}, Case{true, 128}}) {
        SCOPED_TRACE(c.sampleShading);
        // Installing a new algorithm gives up the old one, so the frames still in flight have to
        // finish first.
        device.waitUntilIdle();
        installAlgorithm(Aurel::RenderAlgorithm::SamplesCount::Samples4, c.sampleShading);
        // The new algorithm starts from its defaults; without this the scene target would not be
        // the one presented, and reading it in the present layout would be wrong.
        algorithm->outputMode = StereoOutputMode::Layered;
        frames(2);
        const std::vector<Rgba> image = readTarget(0, TarnGpu::TextureLayout::PresentSrc);
        for (uint32_t layer = 0; layer < 2; ++layer) {
            const Rgba middle = gpu_test::pixelAt(image, kWidth, kHeight, layer, kWidth / 2, kHeight / 2);
            EXPECT_NEAR(middle.r, c.red, 2) << "layer " << layer;
        }
    }
}

} // namespace

/*
 * Builds a complete stereo scene from nothing, animates parts of it and takes it down again.
 * create opens the device, registers the aspects, fills an entity tree with programs, materials,
 * meshes and renderers, then hands the tree and the render algorithm to the engine. Ownership
 * moves to the engine along the way, so the raw pointers kept in the struct are views into objects
 * it holds. moveEntities works through those pointers and does nothing until create has filled
 * them.
 */
#include "forward_scene.h"

#include "Aurel/cameras/stereo_camera.h"
#include "Aurel/core/entity.h"
#include "Aurel/render/render_aspect.h"
#include "Aurel/render/render_phase.h"
#include "Aurel/render/targets/window_extent_watcher.h"
#include "Aurel/scene/material.h"
#include "Aurel/scene/mesh.h"
#include "Aurel/scene/mesh_renderer.h"
#include "Aurel/scene/spirv_source_shader_program.h"
#include "Aurel/spatial/spatial_aspect.h"
#include "Aurel/spatial/srt_transform.h"
#include "Aurel/stereo/stereo_forward_algorithm.h"

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// A fixed 256 by 128 extent at scale 1, so the offscreen targets get a size without a window.
struct Extent : Aurel::WindowExtentWatcher {
    uint32_t width() const override { return 256; }
    uint32_t height() const override { return 128; }
    float scaleFactor() const override { return 1.0f; }
};

std::vector<uint32_t> spirv(const std::string& name) {
    std::ifstream file(std::string(AUREL_BENCHMARK_SHADER_DIR) + "/" + name + ".spv", std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // The division rounds down, so a file of 10 bytes gives 2 words and its last 2 bytes are
    // dropped. A file that can't be opened gives an empty vector, not an error.
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

} // namespace

bool ForwardScene::create(int renderers) {
    instance = api.createInstance({.applicationName = "forward algorithm benchmark"});
    // An early return leaves engine null and transforms empty, which both the destructor and
    // moveEntities accept.
    if (!instance.isValid() || instance.adapters().empty())
        return false;
    adapter = instance.adapters().front();
    TarnGpu::DeviceOptions options;
    options.requestedFeatures = adapter.features();
    device = instance.createDevice(adapter, options);
    if (!device.isValid())
        return false;
    engine = std::make_unique<Aurel::AspectEngine>();
    engine->registerAspect(std::make_unique<Aurel::SpatialAspect>());
    // The aspect gets the address of the device member, not a device of its own, so the member has
    // to outlive the engine.
    aspect = engine->registerAspect(std::make_unique<Aurel::RenderAspect>(
        Aurel::RenderDeviceDescription{.adapter = adapter, .device = &device}));

    auto root = std::make_unique<Aurel::Entity>();
    auto camera = std::make_unique<Aurel::StereoCamera>();
    // Renderers sit at x from 0 to 99 and y from -50 upwards. With 10,000 of them this point is in
    // front of the middle of the grid, looking along -z.
    camera->position = glm::vec3(50.0f, 0.0f, 60.0f);
    camera->viewDirection = glm::vec3(0.0f, 0.0f, -1.0f);
    camera->upVector = glm::vec3(0.0f, 1.0f, 0.0f);
    camera->interocularDistance = 0.1f;
    // From z = 60 this puts the convergence plane at z = 0, the plane of the nearest renderers as
    // create places them.
    camera->convergencePlaneDistance = 60.0f;
    camera->updateViewMatrices();
    Aurel::StereoCamera* stereoCamera = root->addChildEntity(std::move(camera));

    std::array<Aurel::SpirVSourceShaderProgram*, 2> programs{};
    const std::array<const char*, 2> fragments{"stereo_scene.frag", "eye_color.frag"};
    for (std::size_t i = 0; i < programs.size(); ++i) {
        programs[i] = root->addChild(std::make_unique<Aurel::SpirVSourceShaderProgram>());
        // Both programs share the vertex shader and differ only in the fragment shader.
        programs[i]->vertexShaderCode = spirv("stereo_scene.vert");
        programs[i]->fragmentShaderCode = spirv(fragments[i]);
    }
    for (int i = 0; i < 24; ++i) {
        auto* material = root->addChild(std::make_unique<Aurel::Material>());
        material->shaderProgram = programs[std::size_t(i % 2)];
        materials.push_back(material);
    }
    for (int i = 0; i < 16; ++i) {
        // Half the side of the quad, from 0.1 for the first mesh to 0.4 for the last. The largest
        // quad is 0.8 wide, less than the grid spacing of 1, so neighbours in a row don't overlap.
        const float h = 0.1f + 0.02f * float(i);
        struct Vertex {
            glm::vec3 position;
            glm::vec4 color;
        };
        const glm::vec4 color(float(i) / 16.0f, 0.5f, 1.0f - float(i) / 16.0f, 0.5f);
        const std::array<Vertex, 6> vertices{{{{-h, -h, 0}, color},
                                              {{h, -h, 0}, color},
                                              {{h, h, 0}, color},
                                              {{h, h, 0}, color},
                                              {{-h, h, 0}, color},
                                              {{-h, -h, 0}, color}}};
        std::vector<std::byte> bytes(sizeof(vertices));
        std::memcpy(bytes.data(), vertices.data(), bytes.size());
        auto* mesh = root->addChild(std::make_unique<Aurel::Mesh>());
        mesh->setVertices({bytes});
        // The layout must match Vertex: the colour's offset is the size of the position, which
        // holds while there is no padding between the two.
        mesh->setVertexFormat(
            {.buffers = {{.binding = 0, .stride = sizeof(Vertex)}},
             .attributes = {{.location = 0, .binding = 0, .format = TarnGpu::Format::R32G32B32_SFLOAT},
                            {.location = 1,
                             .binding = 0,
                             .format = TarnGpu::Format::R32G32B32A32_SFLOAT,
                             .offset = sizeof(glm::vec3)}}});
        meshes.push_back(mesh);
    }
    for (int i = 0; i < renderers; ++i) {
        auto* entity = root->addChildEntity(std::make_unique<Aurel::Entity>());
        // Bits 1, 2 and 4 in turn. Each phase below selects one of them, so a renderer belongs to
        // exactly one phase.
        entity->layerMask = 1u << (i % 3);
        auto* transform = entity->addComponent(std::make_unique<Aurel::SrtTransform>());
        // Rows of 100, spread over seven depths: i = 250 lands at (50, -48, -5).
        transform->translation = glm::vec3(float(i % 100), float(i / 100) - 50.0f, -float(i % 7));
        transforms.push_back(transform);
        auto* meshRenderer = entity->addComponent(std::make_unique<Aurel::MeshRenderer>());
        meshRenderer->mesh = meshes[std::size_t(i % 16)];
        // Dividing by 3 first gives three neighbours, one per phase, the same material, so each
        // phase can meet all 24. With i % 24 alone a phase would see only 8, because 24 is a
        // multiple of 3.
        meshRenderer->material = materials[std::size_t((i / 3) % 24)];
    }
    engine->setRootEntity(std::move(root));

    auto owned = std::make_unique<Aurel::StereoForwardAlgorithm>();
    algorithm = owned.get();
    algorithm->camera = stereoCamera;
    auto opaque = Aurel::RenderPhase::defaultPhase();
    opaque.layerMask = 1;
    opaque.frustumCulling = true;
    auto alpha = Aurel::RenderPhase::defaultPhase();
    alpha.layerMask = 2;
    alpha.type = Aurel::RenderPhase::Type::Alpha;
    // The set is held by shared pointer. Copying it keeps the blending below out of the set that
    // defaultPhase returned.
    alpha.renderStates = std::make_shared<Aurel::RenderStateSet>(*alpha.renderStates);
    alpha.renderStates->colorTargets = std::vector<TarnGpu::RenderTargetOptions>{
        {.format = TarnGpu::Format::UNDEFINED,
         .blending = {.blendingEnabled = true,
                      .color = {.srcFactor = TarnGpu::BlendFactor::SrcAlpha,
                                .dstFactor = TarnGpu::BlendFactor::OneMinusSrcAlpha}}}};
    auto unsorted = Aurel::RenderPhase::defaultPhase();
    unsorted.layerMask = 4;
    unsorted.type = Aurel::RenderPhase::Type::Unsorted;
    algorithm->renderPhases = std::vector<Aurel::RenderPhase>{opaque, alpha, unsorted};
    auto extent = std::make_shared<Extent>();
    // The first target has a layer for each eye, the second a single layer; index 1 below selects
    // the second for presenting.
    algorithm->renderTargets = std::vector<Aurel::RenderTargetRef>{
        {.type = Aurel::RenderTargetRef::Offscreen, .extentWatcher = extent, .layers = 2},
        {.type = Aurel::RenderTargetRef::Offscreen, .extentWatcher = extent, .layers = 1}};
    algorithm->presentRenderTargetIndex = 1;
    aspect->setRenderAlgorithm(std::move(owned));
    engine->running = true;
    return true;
}

ForwardScene::~ForwardScene() {
    // The GPU may still be using resources the engine owns, so it has to finish before the engine
    // goes. Without a valid device there is nothing to wait for.
    if (device.isValid())
        device.waitUntilIdle();
    engine.reset();
}

void ForwardScene::moveEntities(int count) {
    if (transforms.empty())
        return;
    // Grows on each call, so a moved entity gets a new depth every time. It replaces the depth
    // create gave; x and y stay.
    step += 0.001f;
    for (int i = 0; i < count; ++i) {
        // Spreads the picks evenly: 4 out of 10 transforms are numbers 0, 2, 5 and 7. A count
        // above the number of transforms picks some repeatedly, and a count of 0 never reaches the
        // division.
        Aurel::SrtTransform* transform = transforms[std::size_t(i) * transforms.size() / std::size_t(count)];
        const glm::vec3 at = transform->translation.get();
        transform->translation = glm::vec3(at.x, at.y, step);
    }
}

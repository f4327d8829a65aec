#include "aurel_impl.h"

#include "Aurel/abstract_lens.h"
#include "Aurel/aspect_engine.h"
#include "Aurel/entity.h"
#include "Aurel/gui/light.h"
#include "Aurel/gui/material.h"
#include "Aurel/gui/mesh.h"
#include "Aurel/gui/mesh_renderer.h"
#include "Aurel/gui/preset_buffer.h"
#include "Aurel/gui/render/render_aspect.h"
#include "Aurel/gui/spirv_shader_program.h"
#include "Aurel/gui/texture_2d.h"
#include "Aurel/layer_manager.h"
#include "Aurel/logic_aspect.h"
#include "Aurel/spatial_aspect.h"
#include "Aurel/srt_transform.h"
#include "Aurel/stereo_proxy_camera.h"
#include "Aurel/triangle_bounding_volume.h"
#include "common/camera_control.h"
#include "common/stereo_camera.h"
#include "common/window_screen_rows.h"
#include "picking_application_layer.h"
#include "qwindow_extent_watcher.h"
#include "scene_program.h"
#include "stereo_render_algorithm.h"
#include "vulkan_logging.h"

#include <QGuiApplication>
#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <stdexcept>

namespace all {

namespace {

std::atomic<int> s_tearDowns{0};

constexpr const char* kModelFile = "scene/terrain.obj";

template <typename T>
std::vector<std::byte> bytesOf(const T& value) {
    std::vector<std::byte> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// The model material's uniform block: three colours (ambient, diffuse,
// specular), two words (0: no colour map override, 1: textured) and eight
// zero bytes of padding to 64.
struct ModelMaterialBlock {
    glm::vec4 ambient{0.4f, 0.4f, 0.4f, 1.0f};
    glm::vec4 diffuse{0.6f, 0.6f, 0.6f, 1.0f};
    glm::vec4 specular{0.1f, 0.1f, 0.1f, 1.0f};
    uint32_t first = 0;
    uint32_t second = 1;
    uint32_t padding[2] = {0, 0};
};
static_assert(sizeof(ModelMaterialBlock) == 64);

Aurel::StereoOutputMode engineOutputMode(StereoOutput output) {
    switch (output) {
    case StereoOutput::Anaglyph:
        return Aurel::StereoOutputMode::Anaglyph;
    case StereoOutput::LeftEye:
        return Aurel::StereoOutputMode::LeftEyeOnly;
    case StereoOutput::RightEye:
        return Aurel::StereoOutputMode::RightEyeOnly;
    case StereoOutput::TopBottom:
        return Aurel::StereoOutputMode::TopBottom;
    case StereoOutput::RowInterleaved:
        return Aurel::StereoOutputMode::RowInterleaved;
    case StereoOutput::AnaglyphDubois:
        return Aurel::StereoOutputMode::AnaglyphDubois;
    case StereoOutput::QuadBuffer:
        return Aurel::StereoOutputMode::Layered;
    case StereoOutput::SideBySide:
        break;
    }
    return Aurel::StereoOutputMode::SideBySide;
}

StereoViewLayout viewLayoutOf(StereoOutput output) {
    switch (output) {
    case StereoOutput::SideBySide:
        return StereoViewLayout::SideBySide;
    case StereoOutput::TopBottom:
        return StereoViewLayout::TopBottom;
    case StereoOutput::LeftEye:
        return StereoViewLayout::LeftEye;
    case StereoOutput::RightEye:
        return StereoViewLayout::RightEye;
    case StereoOutput::Anaglyph:
    case StereoOutput::QuadBuffer:
    case StereoOutput::RowInterleaved:
    case StereoOutput::AnaglyphDubois:
        break;
    }
    return StereoViewLayout::Centre;
}

} // namespace

AurelImpl::AurelImpl()
    : m_window(new QWindow)
    , m_engine(std::make_unique<Aurel::AspectEngine>()) {
    m_window->setSurfaceType(QSurface::VulkanSurface);
}

AurelImpl::~AurelImpl() {
    for (const QMetaObject::Connection& connection : m_connections)
        QObject::disconnect(connection);
    m_connections.clear();
    // The frames in flight must be done before their scene and targets go.
    if (m_device.isValid())
        m_device.waitUntilIdle();
    // The scene (model mesh and texture, cursor parts) belongs to the root
    // entity and goes with the engine, together with aspects and renderer.
    m_pickingLayer = nullptr;
    m_algorithm = nullptr;
    m_engine.reset();
    m_extentWatcher.reset();
    m_device = {};
    m_surface = {};
    m_instance = {};
    m_api.reset();
    delete m_window.data();
    m_vulkanInstance.destroy();
    ++s_tearDowns;
}

int AurelImpl::tearDownCount() noexcept {
    return s_tearDowns.load();
}

void AurelImpl::initialize(CameraControl* panel, StereoCamera* camera) {
    m_camera = camera;

    // 1. Qt's Vulkan instance.
    m_vulkanInstance.setApiVersion(QVersionNumber(1, 2, 0));
    if (!m_vulkanInstance.create()) {
        qCCritical(lcVulkanViewer, "Failed to create QVulkanInstance");
        throw std::runtime_error("Failed to create QVulkanInstance");
    }

    // 2. The native window and its surface.
    m_window->setSurfaceType(QSurface::VulkanSurface);
    m_window->setVulkanInstance(&m_vulkanInstance);
    m_window->create();
    const VkSurfaceKHR vkSurface = QVulkanInstance::surfaceForWindow(m_window);
    if (vkSurface == VK_NULL_HANDLE)
        throw std::runtime_error("The 3D view has no Vulkan surface");

    // 3. Our GPU objects over Qt's instance and surface (neither owned).
    m_api = std::make_unique<TarnGpu::VulkanGraphicsApi>();
    std::vector<std::string> extensions;
    for (const QByteArray& name : m_vulkanInstance.extensions())
        extensions.push_back(name.toStdString());
    m_instance = m_api->adoptInstance(m_vulkanInstance.vkInstance(), std::move(extensions));
    m_surface = m_api->adoptSurface(vkSurface, m_instance.handle());
    TarnGpu::AdapterAndDevice adapterAndDevice = m_instance.createDefaultDevice(m_surface.handle());
    if (!adapterAndDevice.device.isValid())
        throw std::runtime_error("No Vulkan device can present to the 3D view");
    m_adapter = adapterAndDevice.adapter;
    m_device = std::move(adapterAndDevice.device);

    // 4. Layers, in the order their bits are given.
    Aurel::LayerManager& layers = *m_engine->layerManager();
    layers.addLayer("Alpha");
    layers.addLayer("Opaque");
    layers.addLayer("StereoImage");

    // 5. The scene.
    std::unique_ptr<Aurel::Entity> root = createScene();

    // 6. The engine's camera, written from the Qt-side camera.
    m_proxyCamera = root->addChildEntity(std::make_unique<Aurel::StereoProxyCamera>());
    m_proxyCamera->setObjectName("Stereo Proxy Camera");
    copyViewMatrices();
    copyProjection();

    // 7. The camera and the panel's cursor switch.
    m_connections.push_back(
        QObject::connect(camera, &StereoCamera::OnViewChanged, [this] { copyViewMatrices(); }));
    m_connections.push_back(
        QObject::connect(camera, &StereoCamera::OnProjectionChanged, [this] { copyProjection(); }));
    m_connections.push_back(QObject::connect(panel, &CameraControl::OnToggleCursor, [this](bool shown) {
        if (m_pickingLayer)
            m_pickingLayer->setCursorShown(shown);
    }));

    // 8. and 9. The algorithm, the aspects and the picking layer.
    const bool layered = m_adapter.surfaceCapabilities(m_surface.handle()).maxImageArrayLayers >= 2;
    std::unique_ptr<Aurel::StereoForwardAlgorithm> algorithm;
    if (layered)
        algorithm = std::make_unique<StereoRenderAlgorithm>();
    else
        algorithm = std::make_unique<Aurel::StereoForwardAlgorithm>();
    m_algorithm = algorithm.get();

    m_spatialAspect = m_engine->registerAspect(std::make_unique<Aurel::SpatialAspect>());
    m_pickingLayer = m_engine->addApplicationLayer(std::make_unique<PickingApplicationLayer>(
        m_cursor.transform, m_spatialAspect, m_window, m_proxyCamera));
    m_renderAspect = m_engine->registerAspect(
        std::make_unique<Aurel::RenderAspect>(Aurel::RenderDeviceDescription{m_adapter, &m_device}));
    m_engine->registerAspect(std::make_unique<Aurel::LogicAspect>());

    // 10. The window size the targets follow, and where the window's rows
    // lie on the screen, which row-interleaved output counts from.
    m_extentWatcher = std::make_shared<QWindowExtentWatcher>(m_window);
    new WindowScreenRows(m_window, [this](int screenRowOfTop, int) {
        if (m_algorithm)
            m_algorithm->screenRowOfTop.set(screenRowOfTop);
    });
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);

    // 11. and 12. Targets and output, then the algorithm goes to work.
    m_outputPath = layered ? OutputPath::Layered : OutputPath::Composed;
    configureOutput();
    m_renderAspect->setRenderAlgorithm(std::move(algorithm));

    // 13. and 14.
    applyViewMode();
    m_engine->setRootEntity(std::move(root));
    m_engine->running.set(true);
}

void AurelImpl::configureOutput() {
    using Aurel::RenderTargetRef;
    m_algorithm->camera.set(m_proxyCamera);
    m_algorithm->samples.set(Aurel::RenderAlgorithm::SamplesCount::Samples4);
    if (m_outputPath == OutputPath::Layered) {
        m_algorithm->renderTargets.set({RenderTargetRef{.type = RenderTargetRef::Surface,
                                                        .surface = m_surface.handle(),
                                                        .extentWatcher = m_extentWatcher,
                                                        .layers = 2}});
        m_algorithm->sceneRenderTargetIndex.set(0);
        m_algorithm->presentRenderTargetIndex.set(0);
        m_composedOutput = StereoOutput::QuadBuffer;
        applyStereoOutput();
        qCInfo(lcVulkanViewer, "Each eye is presented in its own layer of the 3D view's swapchain");
        return;
    }

    // Most X servers' swapchains have one layer: both eyes are drawn into an
    // image of our own and composed onto the window.
    m_composedOutput = composedStereoOutputFromEnvironment();
    m_algorithm->renderTargets.set(
        {RenderTargetRef{.type = RenderTargetRef::Offscreen, .extentWatcher = m_extentWatcher, .layers = 2},
         RenderTargetRef{.type = RenderTargetRef::Surface,
                         .surface = m_surface.handle(),
                         .extentWatcher = m_extentWatcher,
                         .layers = 1}});
    m_algorithm->sceneRenderTargetIndex.set(0);
    m_algorithm->presentRenderTargetIndex.set(1);
    applyStereoOutput();
    qCInfo(lcVulkanViewer,
           "The 3D view's swapchain cannot have two layers: both eyes are composed into one image (%s)",
           qPrintable(stereoOutputName(m_composedOutput)));
}

void AurelImpl::setStereoOutput(StereoOutput output) {
    // The layered path presents the eyes in the window's own layers; its
    // targets allow no composition.
    if (m_outputPath == OutputPath::Layered || output == StereoOutput::QuadBuffer)
        return;
    m_composedOutput = output;
    applyStereoOutput();
}

StereoOutput AurelImpl::cycleStereoOutput() {
    setStereoOutput(nextStereoOutput(m_composedOutput, m_outputPath == OutputPath::Layered));
    return m_composedOutput;
}

void AurelImpl::setEyesSwapped(bool swapped) {
    m_eyesSwapped = swapped;
    applyStereoOutput();
}

void AurelImpl::applyStereoOutput() {
    if (!m_algorithm || !m_pickingLayer)
        return;
    m_algorithm->outputMode.set(engineOutputMode(m_composedOutput));
    m_algorithm->eyesSwapped.set(m_eyesSwapped);
    m_pickingLayer->setViewLayout(viewLayoutOf(m_composedOutput));
    m_pickingLayer->setEyesSwapped(m_eyesSwapped);
}

std::unique_ptr<Aurel::Entity> AurelImpl::createScene() {
    const Aurel::LayerManager& layers = *m_engine->layerManager();
    auto root = std::make_unique<Aurel::Entity>();
    root->setObjectName("Root Entity");
    Aurel::SpirVShaderProgram* sceneProgram = addSceneProgram(*root, "multiview-scene");

    // Lights: a directional one from the side, and a point light above.
    auto* sun = root->addComponent(std::make_unique<Aurel::Light>());
    sun->type.set(1);
    sun->color.set(glm::vec4(0.6f, 0.6f, 0.7f, 1.0f));
    sun->direction.set(glm::vec3(1.0f, -0.3f, 0.0f));
    auto* lamp = root->addChildEntity(std::make_unique<Aurel::Entity>());
    lamp->setObjectName("Point Light");
    lamp->addComponent(std::make_unique<Aurel::SrtTransform>())
        ->translation.set(glm::vec3(0.0f, 10.0f, 0.0f));
    auto* lampLight = lamp->addComponent(std::make_unique<Aurel::Light>());
    lampLight->type.set(0);
    lampLight->color.set(glm::vec4(0.7f, 0.5f, 0.5f, 1.0f));
    lampLight->intensity.set(1.0f);

    // The terrain.
    auto* model = root->addChildEntity(std::make_unique<Aurel::Entity>());
    model->setObjectName("Model Entity");
    model->layerMask.set(layers.layerMask({"Opaque"}));
    auto* modelBuffer = root->addChild(std::make_unique<Aurel::UniformBuffer>(bytesOf(ModelMaterialBlock{})));
    auto* modelMaterial = root->addChild(std::make_unique<Aurel::Material>());
    modelMaterial->setObjectName("Model Material");
    modelMaterial->shaderProgram.set(sceneProgram);
    modelMaterial->setUniformBuffer(3, 0, modelBuffer);
    modelMaterial->setUniformDataGenerator([](uint32_t, uint32_t) { return bytesOf(ModelMaterialBlock{}); });

    m_modelMesh = root->addChild(std::make_unique<Aurel::Mesh>());
    m_modelMesh->setObjectName("Model Mesh");
    bool modelLoaded = false;
    try {
        m_modelMesh->loadObj(kModelFile);
        modelLoaded = true;
    } catch (const std::exception&) {
        // The photograph still works without the model; the view stays empty.
        qCCritical(lcVulkanViewer, "Cannot open the model file \"%s\" (in %s); the model view stays empty",
                   kModelFile, std::filesystem::current_path().string().c_str());
    }
    m_modelTexture = root->addChild(std::make_unique<Aurel::Texture2D>());
    m_modelTexture->setObjectName("Model Texture");
    m_modelTexture->loadTexture("scene/terrain.png");
    modelMaterial->setTexture(4, 0, m_modelTexture);

    m_modelMeshRenderer = model->addComponent(std::make_unique<Aurel::MeshRenderer>());
    // A mesh without vertices would still get a pipeline whose shader reads
    // attributes nobody provides: without the model the renderer stays empty.
    if (modelLoaded)
        m_modelMeshRenderer->mesh.set(m_modelMesh);
    m_modelMeshRenderer->material.set(modelMaterial);
    auto* volume = model->addComponent(std::make_unique<Aurel::TriangleBoundingVolume>());
    volume->meshRenderer.set(m_modelMeshRenderer);
    volume->cacheTriangles.set(true);
    volume->cullBackFaces.set(false);

    // The stereo photograph: a quad over the whole view, cropped by its shader.
    auto* image = root->addChildEntity(std::make_unique<Aurel::Entity>());
    image->setObjectName("Stereo Image Entity");
    image->layerMask.set(layers.layerMask({"StereoImage"}));
    auto* imageTexture = root->addChild(std::make_unique<Aurel::Texture2D>());
    imageTexture->setObjectName("Stereo Image Texture");
    imageTexture->loadTexture("scene/13_3840x2160_sbs.jpg");
    auto* imageBuffer = root->addChild(std::make_unique<Aurel::UniformBuffer>(std::vector<std::byte>(16)));
    auto* imageMaterial = root->addChild(std::make_unique<Aurel::Material>());
    imageMaterial->setObjectName("Stereo Image Material");
    imageMaterial->shaderProgram.set(addSceneProgram(*root, "stereoimage"));
    imageMaterial->setTexture(2, 2, imageTexture);
    imageMaterial->setUniformBuffer(3, 0, imageBuffer);
    QPointer<QWindow> window = m_window;
    imageMaterial->setUniformDataGenerator([window, imageTexture](uint32_t, uint32_t) {
        const std::array<float, 4> sizes = {
            window ? static_cast<float>(window->width()) : 0.0f,
            window ? static_cast<float>(window->height()) : 0.0f,
            static_cast<float>(imageTexture->width.get()),
            static_cast<float>(imageTexture->height.get()),
        };
        return bytesOf(sizes);
    });
    auto* imageMesh = root->addChild(std::make_unique<Aurel::Mesh>());
    imageMesh->setObjectName("Stereo Image Mesh");
    const std::array<float, 16> corners = {-1, -1, 0, 0, -1, 1, 0, 1, 1, -1, 1, 0, 1, 1, 1, 1};
    imageMesh->setVertices({bytesOf(corners)});
    imageMesh->setVertexFormat(
        {.buffers = {{.binding = 0, .stride = 16}},
         .attributes = {
             {.location = 0, .binding = 0, .format = TarnGpu::Format::R32G32_SFLOAT, .offset = 0},
             {.location = 1, .binding = 0, .format = TarnGpu::Format::R32G32_SFLOAT, .offset = 8}}});
    auto* imageRenderer = image->addComponent(std::make_unique<Aurel::MeshRenderer>());
    imageRenderer->mesh.set(imageMesh);
    imageRenderer->material.set(imageMaterial);

    m_cursor = makeCursor(*root, layers);
    return root;
}

void AurelImpl::copyViewMatrices() {
    if (!m_proxyCamera || !m_camera)
        return;
    m_proxyCamera->leftEyeViewMatrix.set(m_camera->leftViewMatrix);
    m_proxyCamera->rightEyeViewMatrix.set(m_camera->rightViewMatrix);
    m_proxyCamera->centerViewMatrix.set(m_camera->centerViewMatrix);
}

void AurelImpl::copyProjection() {
    if (!m_proxyCamera || !m_camera)
        return;
    // The engine's lens takes its own field of view; the Qt-side one is for
    // the Qt 3D program.
    m_proxyCamera->lens()->setPerspectiveProjection(45.0f, m_camera->aspectRatio, m_camera->nearPlane,
                                                    m_camera->farPlane);
}

void AurelImpl::setViewMode(ViewMode mode) {
    if (mode == m_viewMode)
        return;
    m_viewMode = mode;
    applyViewMode();
}

void AurelImpl::applyViewMode() {
    if (m_algorithm)
        m_algorithm->renderPhases.set(renderPhasesForViewMode(m_viewMode, *m_engine->layerManager()));
}

} // namespace all

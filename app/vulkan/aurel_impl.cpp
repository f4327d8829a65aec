#include "aurel_impl.h"

#include "Aurel/cameras/abstract_lens.h"
#include "Aurel/core/aspect_engine.h"
#include "Aurel/core/entity.h"
#include "Aurel/scene/light.h"
#include "Aurel/scene/material.h"
#include "Aurel/scene/mesh.h"
#include "Aurel/scene/mesh_renderer.h"
#include "Aurel/scene/preset_buffer.h"
#include "Aurel/render/render_aspect.h"
#include "Aurel/scene/spirv_shader_program.h"
#include "Aurel/scene/texture_2d.h"
#include "Aurel/core/layer_manager.h"
#include "Aurel/logic/logic_aspect.h"
#include "Aurel/spatial/spatial_aspect.h"
#include "Aurel/spatial/srt_transform.h"
#include "Aurel/cameras/stereo_proxy_camera.h"
#include "Aurel/spatial/picking/triangle_bounding_volume.h"
#include "Aurel/spatial/picking/triangle_visitor.h"
#include "TarnGpu/vulkan/vulkan_device.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"
#include "common/camera_control.h"
#include "common/scene_folder.h"
#include "common/stereo_camera.h"
#include "common/stereo_photo.h"
#include "common/window_screen_rows.h"
#include "floating_window_layer.h"
#include "imported_model_entity.h"
#include "picking_application_layer.h"
#include "qwindow_extent_watcher.h"
#include "scene_program.h"
#include "stereo_render_algorithm.h"
#include "target_readback.h"
#include "vulkan_logging.h"

#include <QGuiApplication>
#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <stdexcept>

namespace all {

namespace {

std::atomic<int> s_tearDowns{0};

constexpr char kModelFile[] = "terrain.obj";
// Frames rendered for --output before the picture is read. The render side
// takes the scene's changes, uploads included, at the start of the frame that
// draws them, so the first frame is already the whole picture; every further
// one only shades both eyes again.
constexpr int kSnapshotFrames = 1;

std::string scenePath(const char* relativePath) {
    return sceneFilePath(QString::fromLatin1(relativePath)).toStdString();
}

// The --output picture's size, fixed.
class FixedExtent : public Aurel::WindowExtentWatcher {
public:
    explicit FixedExtent(QSize size)
        : m_size(size) {}
    uint32_t width() const override { return static_cast<uint32_t>(m_size.width()); }
    uint32_t height() const override { return static_cast<uint32_t>(m_size.height()); }
    float scaleFactor() const override { return 1.0f; }

private:
    QSize m_size;
};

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
    case StereoOutput::ColumnInterleaved:
        return Aurel::StereoOutputMode::ColumnInterleaved;
    case StereoOutput::Checkerboard:
        return Aurel::StereoOutputMode::Checkerboard;
    case StereoOutput::AnaglyphGreenMagenta:
        return Aurel::StereoOutputMode::AnaglyphGreenMagenta;
    case StereoOutput::AnaglyphAmberBlue:
        return Aurel::StereoOutputMode::AnaglyphAmberBlue;
    case StereoOutput::SideBySideFull:
        return Aurel::StereoOutputMode::SideBySideFull;
    case StereoOutput::TopBottomFull:
        return Aurel::StereoOutputMode::TopBottomFull;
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
    case StereoOutput::SideBySideFull:
        return StereoViewLayout::SideBySideFull;
    case StereoOutput::TopBottomFull:
        return StereoViewLayout::TopBottomFull;
    case StereoOutput::LeftEye:
        return StereoViewLayout::LeftEye;
    case StereoOutput::RightEye:
        return StereoViewLayout::RightEye;
    case StereoOutput::Anaglyph:
    case StereoOutput::QuadBuffer:
    case StereoOutput::RowInterleaved:
    case StereoOutput::AnaglyphDubois:
    case StereoOutput::ColumnInterleaved:
    case StereoOutput::Checkerboard:
    case StereoOutput::AnaglyphGreenMagenta:
    case StereoOutput::AnaglyphAmberBlue:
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
    m_floatingWindowLayer = nullptr;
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

uint64_t AurelImpl::presentedFrames() const noexcept {
    return m_renderAspect ? m_renderAspect->renderer().presentedFrames() : 0;
}

AurelImpl::GpuUse AurelImpl::gpuUse() const {
    GpuUse use;
    TarnGpu::VulkanResourceManager* manager = m_api ? m_api->vulkanResourceManager() : nullptr;
    if (!manager)
        return use;
    use.objects = manager->liveObjectCounts().madeOnDevices().total();
    if (const TarnGpu::VulkanDevice* device =
            m_device.isValid() ? manager->getDevice(m_device.handle()) : nullptr) {
        for (const auto* allocator : {device->allocator.get(), device->externalAllocator.get()})
            if (allocator)
                use.bytes += allocator->allocatedBytes();
    }
    return use;
}

int AurelImpl::tearDownCount() noexcept {
    return s_tearDowns.load();
}

void AurelImpl::initialize(CameraControl* panel, StereoCamera* camera) {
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

    // 4. to 7. Layers, scene, the engine's camera.
    createEngine(camera);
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
    m_floatingWindowLayer = m_engine->addApplicationLayer(
        std::make_unique<FloatingWindowLayer>(m_spatialAspect, m_window, m_proxyCamera, m_algorithm));
    m_renderAspect = m_engine->registerAspect(
        std::make_unique<Aurel::RenderAspect>(Aurel::RenderDeviceDescription{m_adapter, &m_device}));
    m_engine->registerAspect(std::make_unique<Aurel::LogicAspect>());

    // 10. The window size the targets follow, and where the window's rows
    // and columns lie on the screen, which interleaved output counts from.
    m_extentWatcher = std::make_shared<QWindowExtentWatcher>(m_window);
    new WindowScreenRows(m_window, [this](int screenRowOfTop, int, int screenColumnOfLeft) {
        if (m_algorithm) {
            m_algorithm->screenRowOfTop.set(screenRowOfTop);
            m_algorithm->screenColumnOfLeft.set(screenColumnOfLeft);
        }
    });
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);

    // 11. to 14.
    m_outputPath = layered ? OutputPath::Layered : OutputPath::Composed;
    startEngine(std::move(m_pendingRoot), std::move(algorithm));
}

void AurelImpl::initializeOffscreen(StereoCamera* camera, QSize size) {
    m_offscreen = true;
    // No window, no surface: an instance and a device of our own.
    m_api = std::make_unique<TarnGpu::VulkanGraphicsApi>();
    m_instance = m_api->createInstance({.applicationName = "Duoscope_Vulkan"});
    if (!m_instance.isValid())
        throw std::runtime_error("Failed to create a Vulkan instance");
    const std::vector<TarnGpu::Adapter> adapters = m_instance.adapters();
    for (const TarnGpu::AdapterDeviceType type :
         TarnGpu::Instance::adapterPreference(TarnGpu::AdapterDeviceType::Default)) {
        for (const TarnGpu::Adapter& adapter : adapters)
            if (!m_adapter.isValid() && adapter.properties().deviceType == type)
                m_adapter = adapter;
    }
    if (!m_adapter.isValid())
        throw std::runtime_error("No Vulkan device to render with");
    m_device = m_instance.createDevice(m_adapter, {.requestedFeatures = m_adapter.features()});
    if (!m_device.isValid())
        throw std::runtime_error("No Vulkan device to render with");

    createEngine(camera);
    // Nothing points at the picture: the cursor would stand anywhere.
    m_cursor.transform->scale.set(glm::vec3(0.0f));

    auto algorithm = std::make_unique<Aurel::StereoForwardAlgorithm>();
    m_algorithm = algorithm.get();
    m_spatialAspect = m_engine->registerAspect(std::make_unique<Aurel::SpatialAspect>());
    m_renderAspect = m_engine->registerAspect(
        std::make_unique<Aurel::RenderAspect>(Aurel::RenderDeviceDescription{m_adapter, &m_device}));
    m_engine->registerAspect(std::make_unique<Aurel::LogicAspect>());

    m_extentWatcher = std::make_shared<FixedExtent>(size);
    m_outputPath = OutputPath::Composed;
    startEngine(std::move(m_pendingRoot), std::move(algorithm));
}

void AurelImpl::createEngine(StereoCamera* camera) {
    m_camera = camera;

    // 4. Layers, in the order their bits are given.
    Aurel::LayerManager& layers = *m_engine->layerManager();
    layers.addLayer("Alpha");
    layers.addLayer("Opaque");
    layers.addLayer("StereoImage");
    // Behind imported models only.
    layers.addLayer("Sky");

    // 5. The scene; it goes to the engine once the algorithm is in place.
    m_pendingRoot = createScene();
    m_root = m_pendingRoot.get();

    // 6. The engine's camera, written from the Qt-side camera.
    m_proxyCamera = m_root->addChildEntity(std::make_unique<Aurel::StereoProxyCamera>());
    m_proxyCamera->setObjectName("Stereo Proxy Camera");
    copyViewMatrices();
    copyProjection();

    // 7. The camera.
    m_connections.push_back(
        QObject::connect(camera, &StereoCamera::OnViewChanged, [this] { copyViewMatrices(); }));
    m_connections.push_back(
        QObject::connect(camera, &StereoCamera::OnProjectionChanged, [this] { copyProjection(); }));
}

void AurelImpl::startEngine(std::unique_ptr<Aurel::Entity> root,
                            std::unique_ptr<Aurel::StereoForwardAlgorithm> algorithm) {
    // 11. and 12. Targets and output, then the algorithm goes to work.
    configureOutput();
    m_renderAspect->setRenderAlgorithm(std::move(algorithm));

    // 13. and 14.
    applyViewMode();
    m_engine->setRootEntity(std::move(root));
    m_engine->running.set(true);
}

QImage AurelImpl::renderSnapshot(QString* error) {
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return QImage();
    };
    if (!m_offscreen || !m_renderAspect)
        return fail(QStringLiteral("the engine renders to a window"));
    for (int frame = 0; frame < kSnapshotFrames; ++frame)
        m_engine->processFrame();
    m_device.waitUntilIdle();
    Aurel::RenderTarget* target =
        m_renderAspect->renderer().renderTarget(m_algorithm->presentRenderTargetIndex.get());
    if (!target)
        return fail(QStringLiteral("the engine made no picture"));
    QString problem;
    QImage picture = readRenderTarget(m_device, *target, m_extentWatcher->width(), m_extentWatcher->height(),
                                      TarnGpu::TextureLayout::PresentSrc, &problem);
    if (picture.isNull())
        return fail(problem);
    return picture;
}

bool AurelImpl::grabEyes(QImage* left, QImage* right, QString* error) {
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!m_renderAspect || !m_algorithm || m_outputPath != OutputPath::Composed)
        return fail(QStringLiteral("this display shows each eye in its own buffer, which cannot be read"));
    m_device.waitUntilIdle();
    const Aurel::RenderTarget* scene =
        m_renderAspect->renderer().renderTarget(m_algorithm->sceneRenderTargetIndex.get());
    if (!scene || !m_algorithm->composedLastFrame())
        return fail(QStringLiteral("no frame has been shown yet"));
    // The composition sampled both layers: they wait in that layout.
    for (uint32_t layer = 0; layer < 2; ++layer) {
        QImage eye = readRenderTarget(m_device, *scene, m_extentWatcher->width(), m_extentWatcher->height(),
                                      TarnGpu::TextureLayout::ShaderReadOnlyOptimal, error, layer);
        if (eye.isNull())
            return false;
        *(layer == 0 ? left : right) = std::move(eye);
    }
    return true;
}

void AurelImpl::configureOutput() {
    using Aurel::RenderTargetRef;
    m_algorithm->camera.set(m_proxyCamera);
    m_algorithm->samples.set(Aurel::RenderAlgorithm::SamplesCount(m_sceneSamples));
    m_algorithm->sampleShading.set(m_sampleShading);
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
    // Without a window (--output) the composed picture is an image of our own too.
    const RenderTargetRef presentTarget = m_offscreen ? RenderTargetRef{.type = RenderTargetRef::Offscreen,
                                                                        .extentWatcher = m_extentWatcher,
                                                                        .layers = 1}
                                                      : RenderTargetRef{.type = RenderTargetRef::Surface,
                                                                        .surface = m_surface.handle(),
                                                                        .extentWatcher = m_extentWatcher,
                                                                        .layers = 1};
    m_algorithm->renderTargets.set(
        {RenderTargetRef{.type = RenderTargetRef::Offscreen, .extentWatcher = m_extentWatcher, .layers = 2},
         presentTarget});
    m_algorithm->sceneRenderTargetIndex.set(0);
    m_algorithm->presentRenderTargetIndex.set(1);
    applyStereoOutput();
    if (!m_offscreen)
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

void AurelImpl::setFloatingWindow(bool enabled) {
    if (m_floatingWindowLayer)
        m_floatingWindowLayer->setEnabled(enabled);
}

bool AurelImpl::floatingWindow() const noexcept {
    return m_floatingWindowLayer && m_floatingWindowLayer->enabled();
}

void AurelImpl::applyStereoOutput() {
    if (!m_algorithm)
        return;
    m_algorithm->outputMode.set(engineOutputMode(m_composedOutput));
    m_algorithm->eyesSwapped.set(m_eyesSwapped);
    // A picture rendered without a window (--output) has no picking layer.
    if (m_pickingLayer) {
        m_pickingLayer->setViewLayout(viewLayoutOf(m_composedOutput));
        m_pickingLayer->setEyesSwapped(m_eyesSwapped);
    }
}

namespace {

// A model material of the scene program over `block`, with `texture` bound
// where the program samples (read only when the block says so).
Aurel::Material* addModelMaterial(TarnFoundation::Object& owner, Aurel::SpirVShaderProgram* program,
                                  const ModelMaterialBlock& block, Aurel::Texture2D* texture) {
    auto* buffer = owner.addChild(std::make_unique<Aurel::UniformBuffer>(bytesOf(block)));
    auto* material = owner.addChild(std::make_unique<Aurel::Material>());
    material->setObjectName("Model Material");
    material->shaderProgram.set(program);
    material->setUniformBuffer(3, 0, buffer);
    material->setUniformDataGenerator([block](uint32_t, uint32_t) { return bytesOf(block); });
    material->setTexture(4, 0, texture);
    return material;
}

// One drawable, pickable part of the model.
Aurel::MeshRenderer* addModelPart(Aurel::Entity& entity, Aurel::Mesh* mesh, Aurel::Material* material) {
    auto* renderer = entity.addComponent(std::make_unique<Aurel::MeshRenderer>());
    // A mesh without vertices would still get a pipeline whose shader reads
    // attributes nobody provides: an empty part gets none.
    if (mesh)
        renderer->mesh.set(mesh);
    renderer->material.set(material);
    auto* volume = entity.addComponent(std::make_unique<Aurel::TriangleBoundingVolume>());
    volume->meshRenderer.set(renderer);
    volume->cacheTriangles.set(true);
    volume->cullBackFaces.set(false);
    return renderer;
}

// A texture for a material that binds one but never samples it (the
// untextured model material): one white texel, nothing read from disk.
void makeSingleTexel(Aurel::Texture2D& texture) {
    texture.format.set(TarnGpu::Format::R8G8B8A8_UNORM);
    texture.width.set(1);
    texture.height.set(1);
    texture.pixelData.set(std::vector<uint8_t>(4, 0xff));
}

} // namespace

std::unique_ptr<Aurel::Entity> AurelImpl::createScene() {
    const Aurel::LayerManager& layers = *m_engine->layerManager();
    auto root = std::make_unique<Aurel::Entity>();
    root->setObjectName("Root Entity");
    m_sceneProgram = addSceneProgram(*root, "multiview-scene");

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

    // The terrain, unless a model of the user's replaces it at once.
    m_modelTexture = root->addChild(std::make_unique<Aurel::Texture2D>());
    m_modelTexture->setObjectName("Model Texture");
    m_bundledModel = m_bundledModelWanted;
    if (m_bundledModelWanted)
        addBundledModel(*root, layers);
    else
        makeSingleTexel(*m_modelTexture);

    // The stereo photograph: a quad over the whole view, cropped by its shader.
    auto* image = root->addChildEntity(std::make_unique<Aurel::Entity>());
    image->setObjectName("Stereo Image Entity");
    image->layerMask.set(layers.layerMask({"StereoImage"}));
    m_photoTexture = root->addChild(std::make_unique<Aurel::Texture2D>());
    m_photoTexture->setObjectName("Stereo Image Texture");
    // A 3840x2160 JPEG: decoded and uploaded only if the photograph is shown.
    m_bundledPhotoPending = true;
    auto* imageBuffer = root->addChild(std::make_unique<Aurel::UniformBuffer>(std::vector<std::byte>(16)));
    auto* imageMaterial = root->addChild(std::make_unique<Aurel::Material>());
    imageMaterial->setObjectName("Stereo Image Material");
    imageMaterial->shaderProgram.set(addSceneProgram(*root, "stereoimage"));
    imageMaterial->setTexture(2, 2, m_photoTexture);
    imageMaterial->setUniformBuffer(3, 0, imageBuffer);
    // Only the view's aspect matters to the crop: the extent in pixels serves
    // for the window and for the --output picture alike.
    imageMaterial->setUniformDataGenerator([this, imageTexture = m_photoTexture](uint32_t, uint32_t) {
        const std::array<float, 4> sizes = {
            m_extentWatcher ? static_cast<float>(m_extentWatcher->width()) : 0.0f,
            m_extentWatcher ? static_cast<float>(m_extentWatcher->height()) : 0.0f,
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
    m_measureLine = makeMeasureLine(*root, layers);
    return root;
}

namespace {

// The box around every triangle a mesh renderer draws.
class BoxOfTriangles : public Aurel::TriangleVisitor {
public:
    void visit(uint32_t, const glm::vec3& p0, uint32_t, const glm::vec3& p1, uint32_t,
               const glm::vec3& p2) override {
        for (const glm::vec3& p : {p0, p1, p2}) {
            box = box ? SceneBox{glm::min(box->minimum, p), glm::max(box->maximum, p)} : SceneBox{p, p};
        }
    }
    std::optional<SceneBox> box;
};

} // namespace

std::optional<SceneBox> AurelImpl::bundledModelBox() const {
    if (!m_bundledModel || !m_modelMeshRenderer || !m_modelMeshRenderer->mesh.get())
        return std::nullopt;
    // Walked once: the terrain stays as it is while it is on show.
    if (!m_bundledBox) {
        const std::optional<Aurel::TriangleSource> source =
            m_modelMeshRenderer->triangleSource(TarnGpu::PrimitiveTopology::TriangleList);
        if (!source)
            return std::nullopt;
        BoxOfTriangles box;
        box.traverse(*source);
        // The terrain's entity has no transform: its mesh is in world coordinates.
        m_bundledBox = box.box;
    }
    return m_bundledBox;
}

void AurelImpl::showMeasurement(const std::optional<MeasuredSegment>& segment) {
    const glm::vec3 viewpoint = m_camera ? glm::vec3(m_camera->transform[3]) : glm::vec3(0.0f);
    placeMeasureLine(m_measureLine, segment, viewpoint);
}

void AurelImpl::addBundledModel(Aurel::Entity& root, const Aurel::LayerManager& layers) {
    m_modelTexture->loadTexture(scenePath("terrain.png"));
    m_modelEntity = root.addChildEntity(std::make_unique<Aurel::Entity>());
    m_modelEntity->setObjectName("Model Entity");
    m_modelEntity->layerMask.set(layers.layerMask({"Opaque"}));
    Aurel::Material* modelMaterial =
        addModelMaterial(root, m_sceneProgram, ModelMaterialBlock{}, m_modelTexture);

    m_modelMesh = root.addChild(std::make_unique<Aurel::Mesh>());
    m_modelMesh->setObjectName("Model Mesh");
    bool modelLoaded = false;
    const std::string modelPath = scenePath(kModelFile);
    try {
        m_modelMesh->loadObj(modelPath);
        modelLoaded = true;
    } catch (const std::exception&) {
        // The photograph still works without the model; the view stays empty.
        qCCritical(lcVulkanViewer, "Cannot open the model file \"%s\" (in %s); the model view stays empty",
                   modelPath.c_str(), std::filesystem::current_path().string().c_str());
    }
    m_modelMeshRenderer = addModelPart(*m_modelEntity, modelLoaded ? m_modelMesh : nullptr, modelMaterial);
}

void AurelImpl::restoreBundledModel() {
    if (!m_root || m_modelEntity)
        return;
    addBundledModel(*m_root, *m_engine->layerManager());
    m_bundledModel = true;
}

void AurelImpl::showModel(PreparedModel&& model) {
    if (!m_root || model.primitives.empty())
        return;
    if (!m_metalRoughProgram) {
        m_metalRoughProgram = addSceneProgram(*m_root, "metal-rough");
        m_skyProgram = addSceneProgram(*m_root, "sky");
        m_environment = loadEnvironmentMaps(*m_root);
    }
    // The new model's entities are complete before they join the scene, so
    // the engine hears of each part once. Its meshes, materials and textures
    // belong to it and go with it when it is replaced.
    ImportedModelEntity built =
        buildImportedModelEntity(std::move(model), *m_engine->layerManager(),
                                 {.surfaces = m_metalRoughProgram, .sky = m_skyProgram}, m_environment);

    // The frames in flight may still draw the old model: its GPU resources
    // are released by the engine's deferred deletion.
    if (m_modelEntity) {
        std::unique_ptr<Aurel::Entity> old = m_root->takeChildEntity(m_modelEntity);
        old.reset();
    }
    m_modelEntity = m_root->addChildEntity(std::move(built.entity));
    m_modelParts = built.parts.size();
    m_modelMeshRenderer = built.parts.empty() ? nullptr : built.parts.front();
    m_modelMesh = m_modelMeshRenderer ? m_modelMeshRenderer->mesh.get() : nullptr;
    m_bundledModel = false;
    setViewMode(ViewMode::Model);
}

std::size_t AurelImpl::modelEntityCount() const noexcept {
    if (!m_modelEntity)
        return 0;
    return m_bundledModel ? 1 : m_modelParts;
}

int AurelImpl::largestImageSide() const {
    return m_adapter.isValid() ? static_cast<int>(m_adapter.properties().limits.maxImageDimension2D)
                               : kLargestPhotoSide;
}

bool AurelImpl::showPhoto(const QImage& sideBySide) {
    if (!m_photoTexture || sideBySide.isNull())
        return false;
    QImage rgba = sideBySide.convertToFormat(QImage::Format_RGBA8888);
    // A picture wider than the device's largest image is shown smaller,
    // rather than not at all.
    const int largest =
        m_adapter.isValid() ? static_cast<int>(m_adapter.properties().limits.maxImageDimension2D) : 0;
    if (largest > 0 && (rgba.width() > largest || rgba.height() > largest))
        rgba = rgba.scaled(largest, largest, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    std::vector<uint8_t> texels(static_cast<std::size_t>(rgba.width()) * rgba.height() * 4);
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(texels.data() + static_cast<std::size_t>(y) * rgba.width() * 4, rgba.constScanLine(y),
                    static_cast<std::size_t>(rgba.width()) * 4);
    m_photoTexture->format.set(TarnGpu::Format::R8G8B8A8_UNORM);
    m_photoTexture->width.set(static_cast<uint32_t>(rgba.width()));
    m_photoTexture->height.set(static_cast<uint32_t>(rgba.height()));
    m_photoTexture->depth.set(1);
    m_photoTexture->mipLevels.set(1);
    m_photoTexture->arrayLayers.set(1);
    m_photoTexture->pixelData.set(std::move(texels));
    setViewMode(ViewMode::StereoImage);
    return true;
}

void AurelImpl::setHeadlightEnabled(bool enabled) {
    if (!m_root || enabled == (m_headlight != nullptr))
        return;
    if (!enabled) {
        std::unique_ptr<Aurel::Entity> lamp = m_root->takeChildEntity(m_headlightEntity);
        m_headlightEntity = nullptr;
        m_headlight = nullptr;
        return;
    }
    m_headlightEntity = m_root->addChildEntity(std::make_unique<Aurel::Entity>());
    m_headlightEntity->setObjectName("Headlight");
    m_headlight = m_headlightEntity->addComponent(std::make_unique<Aurel::Light>());
    m_headlight->type.set(1);
    m_headlight->color.set(glm::vec4(1.0f));
    m_headlight->intensity.set(0.6f);
    copyViewMatrices();
}

void AurelImpl::copyViewMatrices() {
    if (!m_proxyCamera || !m_camera)
        return;
    m_proxyCamera->leftEyeViewMatrix.set(m_camera->leftViewMatrix);
    m_proxyCamera->rightEyeViewMatrix.set(m_camera->rightViewMatrix);
    m_proxyCamera->centerViewMatrix.set(m_camera->centerViewMatrix);
    if (m_headlight) {
        // Along the viewing direction: the camera looks down its -Z axis.
        const glm::vec3 forward = -glm::vec3(glm::inverse(m_camera->centerViewMatrix)[2]);
        if (glm::length(forward) > 0.0f)
            m_headlight->direction.set(glm::normalize(forward));
    }
}

void AurelImpl::copyProjection() {
    if (!m_proxyCamera || !m_camera)
        return;
    // The engine's lens takes its own field of view; the Qt-side one is for
    // the Qt 3D program.
    m_proxyCamera->lens()->setPerspectiveProjection(kFieldOfView, m_camera->aspectRatio, m_camera->nearPlane,
                                                    m_camera->farPlane);
}

void AurelImpl::setViewMode(ViewMode mode) {
    if (mode == m_viewMode)
        return;
    m_viewMode = mode;
    applyViewMode();
}

void AurelImpl::applyViewMode() {
    // Unless another picture was put in its place first.
    if (m_viewMode == ViewMode::StereoImage && m_bundledPhotoPending) {
        m_bundledPhotoPending = false;
        if (m_photoTexture->pixelData.get().empty())
            m_photoTexture->loadTexture(scenePath("13_3840x2160_sbs.jpg"));
    }
    if (m_algorithm)
        m_algorithm->renderPhases.set(renderPhasesForViewMode(m_viewMode, *m_engine->layerManager()));
}

} // namespace all

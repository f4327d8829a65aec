#pragma once

#include "TarnBindings/connection_handle.h"
#include "TarnGpu/adapter.h"
#include "TarnGpu/device.h"
#include "TarnGpu/instance.h"
#include "TarnGpu/surface.h"
#include "TarnGpu/vulkan/vulkan_graphics_api.h"
#include "common/comfort_budget.h"
#include "common/stereo_output.h"
#include "cursor.h"
#include "environment_maps.h"
#include "measure_line.h"
#include "view_mode_phases.h"

#include <QImage>
#include <QMetaObject>
#include <QPointer>
#include <QSize>
#include <QVulkanInstance>
#include <QWindow>
#include <memory>
#include <optional>
#include <vector>

class FloatingWindowLayer;
class PickingApplicationLayer;
class QImage;

namespace Aurel {
class AspectEngine;
class Entity;
class LayerManager;
class Light;
class Material;
class WindowExtentWatcher;
class Mesh;
class MeshRenderer;
class RenderAspect;
class SpatialAspect;
class StereoForwardAlgorithm;
class SpirVShaderProgram;
class StereoProxyCamera;
class Texture2D;
} // namespace Aurel

namespace all {

class CameraControl;
class StereoCamera;
struct PreparedModel;

// The engine host of Duoscope_Vulkan: the Vulkan window Qt shows inside the
// main window, the GPU objects adopted from Qt's Vulkan instance and surface,
// the engine with its scene, and the way the Qt-side camera drives the
// engine's camera. Destroying it tears all of this down in dependency order.
class AurelImpl {
public:
    // How the two eyes reach the screen, chosen once at start-up.
    enum class OutputPath {
        // A two-layer swapchain: each eye presented in its own layer.
        Layered,
        // A two-layer image of our own, composed onto a one-layer swapchain
        // as DUOSCOPE_STEREO_OUTPUT says, and as the O key changes it.
        Composed,
    };

    // Creates the Vulkan window (not yet native) and the engine.
    AurelImpl();
    ~AurelImpl();

    AurelImpl(const AurelImpl&) = delete;
    AurelImpl& operator=(const AurelImpl&) = delete;

    // Creates the Vulkan instance, the surface, the device and the scene,
    // and starts the engine. Throws std::runtime_error when there is no
    // Vulkan instance or device to render with.
    void initialize(CameraControl* panel, StereoCamera* camera);

    // For --output: the engine on a Vulkan instance and device of its own,
    // without a window, composing both eyes into an image of `size` pixels as
    // DUOSCOPE_STEREO_OUTPUT says. Nothing is picked, the cursor is hidden.
    // Throws std::runtime_error when there is no Vulkan device to render with.
    void initializeOffscreen(StereoCamera* camera, QSize size);
    // After initializeOffscreen(): renders until what is on show has been
    // drawn and reads the composed picture back. A null image, with the
    // reason in `error`, when none came.
    QImage renderSnapshot(QString* error);
    // Both eyes of the last frame shown in the window, as rendered (the
    // left eye first, whatever the eye swap shows where). Only the composed
    // path keeps them in an image of its own; false, with the reason in
    // `error`, on the layered path and when they cannot be read.
    bool grabEyes(QImage* left, QImage* right, QString* error);

    // The field of view of the engine's lens, in degrees; the Qt-side
    // camera's own is for the Qt 3D program.
    static constexpr float kFieldOfView = 45.0f;
    // The samples per pixel of the scene pass: multisampled, shaded once per
    // pixel unless sample shading is asked for.
    static constexpr uint32_t kDefaultSceneSamples = 4;
    // Before initialize(): another sample count for the scene pass (1, 2, 4
    // or 8), to measure the engine at the pixel work of a single-sampled
    // renderer. The device may lower it, with a warning.
    void setSceneSamples(uint32_t samples) noexcept { m_sceneSamples = samples; }
    // Before initialize(): shade every sample of the scene pass, not every
    // pixel (DUOSCOPE_SAMPLE_SHADING=1). Smoother edges inside textures and
    // shading, at the sample count times the fragment work.
    void setSampleShading(bool enabled) noexcept { m_sampleShading = enabled; }
    bool sampleShading() const noexcept { return m_sampleShading; }
    // Before initialize(): a model of the user's takes the model's place at
    // once, so the bundled terrain is neither read nor built.
    void leaveOutBundledModel() noexcept { m_bundledModelWanted = false; }
    // Builds the terrain left out above after all, when the model meant to
    // replace it cannot be shown; nothing when a model is on show.
    void restoreBundledModel();

    // Replaces the model on show with `model` (imported without error): one
    // entity per node and primitive with its metallic-roughness material,
    // each pickable, and the showroom's sky behind them. Shows the model.
    void showModel(PreparedModel&& model);
    // The box around the bundled terrain; nothing once another model is on
    // show or without a terrain.
    std::optional<SceneBox> bundledModelBox() const;
    // Whether the bundled terrain is still the model.
    bool showsBundledModel() const noexcept { return m_bundledModel; }
    // Shows a side-by-side picture (left eye in the left half) in place of the
    // photograph, cropped to the view like it. False when the engine is not
    // there to take it.
    // The largest side of one image on this device; before the device
    // exists, the one every desktop GPU takes.
    int largestImageSide() const;
    bool showPhoto(const QImage& sideBySide);
    // A white light shining along the viewing direction, for a model without
    // lights of its own.
    void setHeadlightEnabled(bool enabled);
    bool headlightEnabled() const noexcept { return m_headlight != nullptr; }
    // The model's entities: the bundled terrain's one, or one per node and
    // primitive of an imported model.
    std::size_t modelEntityCount() const noexcept;
    // The showroom's environment that imported models are lit by; read with
    // the first of them.
    const EnvironmentMaps& environmentMaps() const noexcept { return m_environment; }

    // Draws the measured line, or (nothing) removes it.
    void showMeasurement(const std::optional<MeasuredSegment>& segment);
    const MeasureLine& measureLine() const noexcept { return m_measureLine; }

    // Switches between the model and the photograph; nothing when already there.
    void setViewMode(ViewMode mode);
    ViewMode viewMode() const noexcept { return m_viewMode; }

    QWindow* window() const noexcept { return m_window; }
    Aurel::AspectEngine* engine() const noexcept { return m_engine.get(); }
    Aurel::StereoForwardAlgorithm* algorithm() const noexcept { return m_algorithm; }
    Aurel::RenderAspect* renderAspect() const noexcept { return m_renderAspect; }
    Aurel::SpatialAspect* spatialAspect() const noexcept { return m_spatialAspect; }
    Aurel::StereoProxyCamera* proxyCamera() const noexcept { return m_proxyCamera; }
    PickingApplicationLayer* pickingLayer() const noexcept { return m_pickingLayer; }
    const Cursor& cursor() const noexcept { return m_cursor; }
    Aurel::MeshRenderer* modelMeshRenderer() const noexcept { return m_modelMeshRenderer; }
    OutputPath outputPath() const noexcept { return m_outputPath; }
    // The composed output; QuadBuffer on the layered path, where each eye
    // has its own layer of the window.
    StereoOutput composedOutput() const noexcept { return m_composedOutput; }

    // Shows `output` from the next frame on. Only the composed path has a
    // choice: on the layered path this changes nothing.
    void setStereoOutput(StereoOutput output);
    // Steps to the next output (nextStereoOutput) and returns it.
    StereoOutput cycleStereoOutput();
    // Swapped, every output shows the right eye where the left eye belongs;
    // the cursor follows the eye that is shown.
    void setEyesSwapped(bool swapped);
    bool eyesSwapped() const noexcept { return m_eyesSwapped; }
    // The floating window (common/floating_window.h) in every composed
    // output; off until it is switched on.
    void setFloatingWindow(bool enabled);
    bool floatingWindow() const noexcept;
    const TarnGpu::Device& device() const noexcept { return m_device; }
    // Frames presented to the 3D view so far.
    uint64_t presentedFrames() const noexcept;
    // What the GPU layer holds for this host now: its live objects of every
    // kind and the bytes of device memory handed out by both allocators.
    // Long runs compare these to find what a frame, a resize or a minimise
    // leaves behind.
    struct GpuUse {
        uint64_t objects = 0;
        uint64_t bytes = 0;
    };
    GpuUse gpuUse() const;

    // How many engine hosts have been torn down in this process.
    static int tearDownCount() noexcept;

private:
    std::unique_ptr<Aurel::Entity> createScene();
    void addBundledModel(Aurel::Entity& root, const Aurel::LayerManager& layers);
    void createEngine(StereoCamera* camera);
    void startEngine(std::unique_ptr<Aurel::Entity> root,
                     std::unique_ptr<Aurel::StereoForwardAlgorithm> algorithm);
    void copyViewMatrices();
    void copyProjection();
    void configureOutput();
    void applyStereoOutput();
    void applyViewMode();

    QVulkanInstance m_vulkanInstance;
    // Owned; a QPointer because the window container of the main window may
    // delete it first when the main window goes before the engine host.
    QPointer<QWindow> m_window;

    std::unique_ptr<TarnGpu::VulkanGraphicsApi> m_api;
    TarnGpu::Instance m_instance;
    TarnGpu::Surface m_surface;
    TarnGpu::Adapter m_adapter;
    TarnGpu::Device m_device;

    std::unique_ptr<Aurel::AspectEngine> m_engine;
    Aurel::RenderAspect* m_renderAspect = nullptr;
    Aurel::SpatialAspect* m_spatialAspect = nullptr;
    Aurel::StereoForwardAlgorithm* m_algorithm = nullptr;
    // The Vulkan window's size, or the fixed size of the --output picture.
    std::shared_ptr<Aurel::WindowExtentWatcher> m_extentWatcher;
    bool m_offscreen = false;
    uint32_t m_sceneSamples = kDefaultSceneSamples;
    bool m_sampleShading = false;

    Aurel::Mesh* m_modelMesh = nullptr;
    Aurel::Texture2D* m_modelTexture = nullptr;
    Aurel::MeshRenderer* m_modelMeshRenderer = nullptr;
    Aurel::Entity* m_root = nullptr;
    Aurel::Entity* m_modelEntity = nullptr;
    Aurel::Texture2D* m_photoTexture = nullptr;
    Aurel::Entity* m_headlightEntity = nullptr;
    Aurel::Light* m_headlight = nullptr;
    Aurel::SpirVShaderProgram* m_sceneProgram = nullptr;
    // Made with the first imported model.
    Aurel::SpirVShaderProgram* m_metalRoughProgram = nullptr;
    Aurel::SpirVShaderProgram* m_skyProgram = nullptr;
    EnvironmentMaps m_environment;
    std::size_t m_modelParts = 0;
    // Built by createEngine(), handed to the engine by startEngine().
    std::unique_ptr<Aurel::Entity> m_pendingRoot;
    bool m_bundledModel = true;
    mutable std::optional<SceneBox> m_bundledBox;
    bool m_bundledModelWanted = true;
    // The bundled photograph is decoded when it is first shown.
    bool m_bundledPhotoPending = false;
    Aurel::StereoProxyCamera* m_proxyCamera = nullptr;
    PickingApplicationLayer* m_pickingLayer = nullptr;
    FloatingWindowLayer* m_floatingWindowLayer = nullptr;
    Cursor m_cursor;
    MeasureLine m_measureLine;
    ViewMode m_viewMode = ViewMode::Model;
    OutputPath m_outputPath = OutputPath::Layered;
    StereoOutput m_composedOutput = StereoOutput::SideBySide;
    bool m_eyesSwapped = false;

    StereoCamera* m_camera = nullptr;
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace all

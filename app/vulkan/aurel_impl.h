#pragma once

#include "TarnBindings/connection_handle.h"
#include "TarnGpu/adapter.h"
#include "TarnGpu/device.h"
#include "TarnGpu/instance.h"
#include "TarnGpu/surface.h"
#include "TarnGpu/vulkan/vulkan_graphics_api.h"
#include "common/stereo_output.h"
#include "cursor.h"
#include "view_mode_phases.h"

#include <QMetaObject>
#include <QPointer>
#include <QVulkanInstance>
#include <QWindow>
#include <memory>
#include <vector>

class PickingApplicationLayer;

namespace Aurel {
class AspectEngine;
class Entity;
class Mesh;
class MeshRenderer;
class RenderAspect;
class SpatialAspect;
class StereoForwardAlgorithm;
class StereoProxyCamera;
class Texture2D;
} // namespace Aurel

namespace all {

class CameraControl;
class QWindowExtentWatcher;
class StereoCamera;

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
    const TarnGpu::Device& device() const noexcept { return m_device; }

    // How many engine hosts have been torn down in this process.
    static int tearDownCount() noexcept;

private:
    std::unique_ptr<Aurel::Entity> createScene();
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
    std::shared_ptr<QWindowExtentWatcher> m_extentWatcher;

    Aurel::Mesh* m_modelMesh = nullptr;
    Aurel::Texture2D* m_modelTexture = nullptr;
    Aurel::MeshRenderer* m_modelMeshRenderer = nullptr;
    Aurel::StereoProxyCamera* m_proxyCamera = nullptr;
    PickingApplicationLayer* m_pickingLayer = nullptr;
    Cursor m_cursor;
    ViewMode m_viewMode = ViewMode::Model;
    OutputPath m_outputPath = OutputPath::Layered;
    StereoOutput m_composedOutput = StereoOutput::SideBySide;
    bool m_eyesSwapped = false;

    StereoCamera* m_camera = nullptr;
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace all

#include "aurel_gui_application.h"

#include "aurel_update_event.h"
#include "common/application_look.h"
#include "common/camera_control.h"
#include "common/stereo_output.h"

#include <QAction>
#include <QCloseEvent>
#include <QWindow>

namespace all {

AurelGuiApplication::AurelGuiApplication(int& argc, char** argv)
    : QApplication(argc, argv)
    , aurel(std::in_place)
    , window(aurel->window())
    , watcher(&window)
    , navlib(&camera) {
    applyApplicationLook(*this);
    commandLine = parseCommandLine(QCoreApplication::arguments(), capabilities());
    if (commandLine.action == CommandLine::Action::Exit)
        return;
    // The engine's first frame is driven from here on.
    QCoreApplication::postEvent(this, new AurelUpdateEvent);
    connectParts();
    startFrameStats();
    window.show();
}

AurelGuiApplication::~AurelGuiApplication() {
    // Before the main window goes: its container would take the Vulkan
    // window, and with it the surface, from under the swapchain.
    tearDownEngineHost();
}

bool AurelGuiApplication::event(QEvent* event) {
    if (event->type() == AurelUpdateEvent::eventType()) {
        engineApplication.processEvents(0);
        countPresentedFrames();
        QCoreApplication::postEvent(this, new AurelUpdateEvent);
    }
    return QApplication::event(event);
}

ViewerCapabilities AurelGuiApplication::capabilities() {
    return {
        .modelSuffixes = {QStringLiteral("obj")},
        .photoSuffixes = {},
        .stereoOutputs = composedStereoOutputNames(),
    };
}

void AurelGuiApplication::startFrameStats() {
    frameStats = FrameStatsRecorder(commandLine.frameStats, [this] {
        // Later, from the event loop, as a close of the window does.
        QMetaObject::invokeMethod(
            this,
            [this] {
                tearDownEngineHost();
                QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
    });
    if (!frameStats.active())
        return;
    // The scene is built, and its files read, before the first frame.
    frameStats.startCounting();
    QObject::connect(this, &QCoreApplication::aboutToQuit, this, [this] { frameStats.report(); });
}

void AurelGuiApplication::countPresentedFrames() {
    if (!aurel || !frameStats.active())
        return;
    for (const uint64_t presented = aurel->presentedFrames(); m_countedFrames < presented; ++m_countedFrames)
        frameStats.framePresented();
}

void AurelGuiApplication::tearDownEngineHost() {
    aurel.reset();
}

void AurelGuiApplication::connectParts() {
    // This program converges in the eye views: the engine's projection has no shift.
    camera.viewShearEnabled = true;
    camera.updateViewMatrices();

    CameraControl* panel = window.cameraControl;
    QWindow* view = window.renderWindow;

    QObject::connect(&watcher, &WindowDestructionWatcher::OnClose, this, [this] {
        tearDownEngineHost();
        QCoreApplication::quit();
    });
    QObject::connect(&watcher, &WindowDestructionWatcher::OnScroll, this,
                     [this](QWheelEvent* event) { zoomWithWheel(camera, *event); });

    QObject::connect(panel, &CameraControl::OnLoadImage, this, [this] {
        if (aurel)
            aurel->setViewMode(ViewMode::StereoImage);
    });

    // "Load Model" is run by the panel's model button and by the SpaceMouse
    // command of the same name. This program has one model: it switches back to it.
    loadModelAction =
        new QAction(QIcon(QStringLiteral(":3D_contrast.png")), QStringLiteral("Load Model"), panel);
    QObject::connect(panel, &CameraControl::OnLoadModel, loadModelAction, &QAction::trigger);
    QObject::connect(loadModelAction, &QAction::triggered, this, [this] {
        if (aurel)
            aurel->setViewMode(ViewMode::Model);
    });

    QObject::connect(panel, &CameraControl::OnClose, this,
                     [this] { QCoreApplication::postEvent(&window, new QCloseEvent); });
    QObject::connect(&watcher, &WindowDestructionWatcher::OnMouseEvent, this, [this](QMouseEvent* event) {
        orbitWithMouse(camera, *event, lastMousePos, dragging, firstMove);
    });

    const auto followViewSize = [this, view] {
        if (view->height() <= 0)
            return;
        camera.aspectRatio = static_cast<float>(view->width()) / static_cast<float>(view->height());
        camera.updateProjectionMatrix();
    };
    QObject::connect(view, &QWindow::widthChanged, this, followViewSize);
    QObject::connect(view, &QWindow::heightChanged, this, followViewSize);

    QObject::connect(panel, &CameraControl::OnFocusPlaneChanged, this, [this](float value) {
        camera.focusPlane = value;
        camera.updateViewMatrices();
    });
    QObject::connect(panel, &CameraControl::OnEyeDisparityChanged, this, [this](float value) {
        camera.eyeDisparity = value;
        camera.updateViewMatrices();
    });

    navlib.addAction(loadModelAction);

    aurel->initialize(panel, &camera);
}

} // namespace all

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
    // The engine's first frame is driven from here on.
    QCoreApplication::postEvent(this, new AurelUpdateEvent);
    applyApplicationLook(*this);
    connectParts();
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
        QCoreApplication::postEvent(this, new AurelUpdateEvent);
    }
    return QApplication::event(event);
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

    // O shows the next stereo output, E swaps the eyes; the window says which.
    viewMessage = new ViewMessage(window.centralWidget());
    QObject::connect(&watcher, &WindowDestructionWatcher::OnCycleStereoOutput, this, [this] {
        if (aurel)
            viewMessage->showMessage(stereoOutputTitle(aurel->cycleStereoOutput()));
    });
    QObject::connect(&watcher, &WindowDestructionWatcher::OnSwapEyes, this, [this] {
        if (!aurel)
            return;
        aurel->setEyesSwapped(!aurel->eyesSwapped());
        viewMessage->showMessage(eyesSwappedTitle(aurel->eyesSwapped()));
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

#include "qt3d_gui_application.h"

#include "common/application_look.h"
#include "common/camera_control.h"

#include <QAction>
#include <QCloseEvent>
#include <QColor>
#include <QWindow>
#include <Qt3DCore/QEntity>
#include <Qt3DExtras/QForwardRenderer>
#include <Qt3DExtras/Qt3DWindow>

namespace all {

Qt3DPlaceholder::Qt3DPlaceholder() {
    auto* qt3dWindow = new Qt3DExtras::Qt3DWindow;
    qt3dWindow->defaultFrameGraph()->setClearColor(QColor(25, 25, 25));
    qt3dWindow->setRootEntity(new Qt3DCore::QEntity);
    view = qt3dWindow;
}

Qt3DPlaceholder::~Qt3DPlaceholder() {
    delete view.data();
}

Qt3DGuiApplication::Qt3DGuiApplication(int& argc, char** argv)
    : application(argc, argv)
    , qt3d(std::in_place)
    , window(qt3d->renderWindow())
    , watcher(&window)
    , navlib(&camera) {
    applyApplicationLook(application);
    connectParts();
    window.show();
}

void Qt3DGuiApplication::connectParts() {
    // This program converges in the projection, not in the eye views.
    camera.viewShearEnabled = false;
    camera.updateViewMatrices();

    CameraControl* panel = window.cameraControl;
    QWindow* view = window.renderWindow;

    QObject::connect(&watcher, &WindowDestructionWatcher::OnClose, [this] {
        // The 3D part goes while the event loop still runs, so its render threads end cleanly.
        qt3d.reset();
        QCoreApplication::quit();
    });
    QObject::connect(&watcher, &WindowDestructionWatcher::OnScroll,
                     [this](QWheelEvent* event) { zoomWithWheel(camera, *event); });

    // Qt 3D viewer: panel OnLoadImage -> stereo image mode.

    // "Load Model" is run by the panel's model button and by the SpaceMouse command of the same name.
    auto* loadModelAction =
        new QAction(QIcon(QStringLiteral(":3D_contrast.png")), QStringLiteral("Load Model"), panel);
    QObject::connect(panel, &CameraControl::OnLoadModel, loadModelAction, &QAction::trigger);
    // Qt 3D viewer: "Load Model" triggered -> scene mode, "Open Model" dialog and model load.

    QObject::connect(panel, &CameraControl::OnClose,
                     [this] { QCoreApplication::postEvent(&window, new QCloseEvent); });
    QObject::connect(&watcher, &WindowDestructionWatcher::OnMouseEvent, [this](QMouseEvent* event) {
        orbitWithMouse(camera, *event, lastMousePos, dragging, firstMove);
    });

    const auto followViewSize = [this, view] {
        camera.aspectRatio = static_cast<float>(view->width()) / static_cast<float>(view->height());
        camera.updateProjectionMatrix();
    };
    QObject::connect(view, &QWindow::widthChanged, followViewSize);
    QObject::connect(view, &QWindow::heightChanged, followViewSize);

    QObject::connect(panel, &CameraControl::OnFocusPlaneChanged, [this](float value) {
        camera.focusPlane = value;
        camera.updateViewMatrices();
    });
    QObject::connect(panel, &CameraControl::OnEyeDisparityChanged, [this](float value) {
        camera.eyeDisparity = value;
        camera.updateViewMatrices();
    });

    navlib.addAction(loadModelAction);

    // Qt 3D viewer: initialise the 3D part with the camera here.
}

} // namespace all

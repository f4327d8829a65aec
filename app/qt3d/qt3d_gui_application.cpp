#include "qt3d_gui_application.h"

#include "common/application_look.h"
#include "common/camera_control.h"
#include "common/stereo_output.h"
#include "common/stereo_photo.h"
#include "stereo_forward_renderer.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QUrl>
#include <QWindow>

namespace all {

Qt3DGuiApplication::Qt3DGuiApplication(int& argc, char** argv)
    : application(argc, argv)
    , qt3d(std::in_place)
    , window(qt3d->renderWindow())
    , watcher(&window)
    , navlib(&camera)
    , openModelDialog([] {
        return QFileDialog::getOpenFileName(nullptr, QStringLiteral("Open Model"), QString(),
                                            QStringLiteral("Model Files (*.obj *.fbx *.gltf *.glb)"));
    })
    , openPhotoDialog([] {
        return QFileDialog::getOpenFileName(nullptr, QStringLiteral("Open Photo"), QString(),
                                            stereoPhotoFileFilter());
    }) {
    applyApplicationLook(application);
    connectParts();
    window.show();
}

bool Qt3DGuiApplication::openStereoPhoto(const QString& path, QString* error) {
    QString problem;
    const bool opened = qt3d && qt3d->openStereoPhoto(path, &problem);
    if (!qt3d)
        problem = QStringLiteral("Could not open the photo \"%1\": the program is closing").arg(path);
    if (!opened && viewMessage)
        viewMessage->showMessage(problem, ViewMessage::kErrorMs);
    if (error)
        *error = problem;
    return opened;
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

    QObject::connect(panel, &CameraControl::OnLoadImage, [this] {
        if (qt3d)
            qt3d->renderer()->setMode(QStereoForwardRenderer::Mode::StereoImage);
    });

    // "Load Model" is run by the panel's model button and by the SpaceMouse command of the same name.
    loadModelAction =
        new QAction(QIcon(QStringLiteral(":3D_contrast.png")), QStringLiteral("Load Model"), panel);
    QObject::connect(panel, &CameraControl::OnLoadModel, loadModelAction, &QAction::trigger);
    QObject::connect(loadModelAction, &QAction::triggered, [this] {
        if (!qt3d)
            return;
        // Back to the model even when the dialog is cancelled.
        qt3d->renderer()->setMode(QStereoForwardRenderer::Mode::Scene);
        const QString fileName = openModelDialog();
        // fromLocalFile, not "file:" + name: "#", "?", "%" and spaces in a path
        // must name the file, not a fragment, a query or an escape.
        if (!fileName.isEmpty() && qt3d)
            qt3d->loadModel(QUrl::fromLocalFile(fileName));
    });

    // "Open Photo" is run by the panel's open-photo button and by the SpaceMouse command of the same name.
    openPhotoAction =
        new QAction(QIcon(QStringLiteral(":/stereo3.png")), QStringLiteral("Open Photo"), panel);
    QObject::connect(panel, &CameraControl::OnOpenPhoto, openPhotoAction, &QAction::trigger);
    QObject::connect(openPhotoAction, &QAction::triggered, [this] {
        const QString fileName = openPhotoDialog();
        if (!fileName.isEmpty())
            openStereoPhoto(fileName);
    });

    viewMessage = new ViewMessage(window.centralWidget());
    QObject::connect(&watcher, &WindowDestructionWatcher::OnCycleStereoOutput, [this] {
        if (qt3d)
            viewMessage->showMessage(stereoOutputTitle(qt3d->cycleStereoOutput()));
    });
    QObject::connect(&watcher, &WindowDestructionWatcher::OnSwapEyes, [this] {
        if (!qt3d)
            return;
        qt3d->setEyesSwapped(!qt3d->eyesSwapped());
        viewMessage->showMessage(qt3d->eyesSwapped() ? QStringLiteral("Eyes swapped")
                                                     : QStringLiteral("Eyes as rendered"));
    });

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

    // The panel's cursor toggle shows and hides the 3D cursor.
    QObject::connect(panel, &CameraControl::OnToggleCursor, [this](bool checked) {
        if (qt3d)
            qt3d->setCursorVisible(checked);
    });

    navlib.addAction(loadModelAction);
    navlib.addAction(openPhotoAction);

    qt3d->initialize(&camera);
}

} // namespace all

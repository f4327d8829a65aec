#include "qt3d_gui_application.h"

#include "common/application_look.h"
#include "common/camera_control.h"
#include "common/file_drop_filter.h"
#include "common/model_framing.h"
#include "common/stereo_output.h"
#include "common/stereo_photo.h"
#include "common/stereo_snapshot_file.h"
#include "picker.h"
#include "qt3d_logging.h"
#include "stereo_eye_capture.h"
#include "stereo_forward_renderer.h"
#include "stereo_snapshot.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>
#include <QWindow>
#include <Qt3DCore/QEntity>
#include <Qt3DLogic/QFrameAction>
#include <cstdio>

namespace all {

Qt3DGuiApplication::Qt3DGuiApplication(int& argc, char** argv)
    : application(argc, argv)
    , qt3d(std::in_place)
    , window(qt3d->renderWindow())
    , watcher(&window)
    , navlib(&camera)
    , openModelDialog([] {
        return QFileDialog::getOpenFileName(
            nullptr, QStringLiteral("Open Model"), QString(),
            QStringLiteral("Model Files (*.obj *.fbx *.gltf *.glb *.ply *.stl *.3mf *.dae *.3ds)"));
    })
    , openPhotoDialog([] {
        return QFileDialog::getOpenFileName(nullptr, QStringLiteral("Open Photo"), QString(),
                                            stereoPhotoFileFilter());
    }) {
    applyApplicationLook(application);
    commandLine = parseCommandLine(QCoreApplication::arguments(), capabilities());
    if (commandLine.action == CommandLine::Action::Exit)
        return;
    // The option stands in for the variable, for this process and whatever it reads.
    if (!commandLine.stereoOutput.isEmpty())
        qputenv("DUOSCOPE_STEREO_OUTPUT", commandLine.stereoOutput.toLocal8Bit());
    connectParts();
    if (commandLine.action == CommandLine::Action::Snapshot) {
        startSnapshot();
        return;
    }
    startFrameStats();
    window.show();
    openFile(commandLine.file, commandLine.fileKind);
}

Qt3DGuiApplication::~Qt3DGuiApplication() {
    // Qt 3D renders into the snapshot's surface until the 3D part is gone.
    if (snapshot) {
        qt3d.reset();
        snapshot.reset();
    }
}

ViewerCapabilities Qt3DGuiApplication::capabilities() {
    return {
        // Every format of the model importer.
        .modelSuffixes = {QStringLiteral("obj"), QStringLiteral("fbx"), QStringLiteral("gltf"),
                          QStringLiteral("glb"), QStringLiteral("ply"), QStringLiteral("stl"),
                          QStringLiteral("3mf"), QStringLiteral("dae"), QStringLiteral("3ds")},
        .photoSuffixes = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                          QStringLiteral("mpo")},
        .stereoOutputs = composedStereoOutputNames(),
        // Each eye's target is single-sampled; --samples 1 is accepted so
        // that both programs take the same measuring command line.
        .sceneSampleCounts = {1},
        .defaultSceneSamples = 1,
    };
}

void Qt3DGuiApplication::openFile(const QString& path, CommandLine::FileKind kind) {
    if (!qt3d || path.isEmpty())
        return;
    switch (kind) {
    case CommandLine::FileKind::Model:
        qt3d->renderer()->setMode(QStereoForwardRenderer::Mode::Scene);
        qt3d->loadModel(QUrl::fromLocalFile(path));
        break;
    case CommandLine::FileKind::Photo:
        openPhoto(path);
        break;
    case CommandLine::FileKind::None:
        break;
    }
}

void Qt3DGuiApplication::openPhoto(const QString& path) {
    openStereoPhoto(path);
}

void Qt3DGuiApplication::frameLoadedModel() {
    if (!qt3d)
        return;
    if (qt3d->showsDefaultModel()) {
        qt3d->setHeadlightEnabled(false);
        return;
    }
    qt3d->setHeadlightEnabled(qt3d->modelNeedsLight());
    if (const std::optional<ModelBox> box = qt3d->modelBox()) {
        const auto toGlm = [](const QVector3D& v) { return glm::vec3(v.x(), v.y(), v.z()); };
        applyFraming(camera, frameModel(boundingSphereOfBox(toGlm(box->minimum), toGlm(box->maximum)),
                                        camera.fieldOfView, camera.aspectRatio));
    }
    // A picture keeps the framing's depth as it stands.
    if (!snapshot)
        shell.userModelShown();
}

void Qt3DGuiApplication::startSnapshot() {
    // The suffix was checked with the command line.
    const SnapshotFormat format = snapshotFormatOf(commandLine.outputFile).value_or(SnapshotFormat::Png);
    snapshot = std::make_unique<StereoSnapshot>(*qt3d, commandLine.outputSize);
    QObject::connect(
        snapshot.get(), &StereoSnapshot::finished,
        [this, format](const QList<QImage>& images, const QString& error) {
            if (images.isEmpty()) {
                endProgram(1, QStringLiteral("no picture: %1").arg(error));
                return;
            }
            const QString problem =
                writeSnapshotFile(commandLine.outputFile, format, images.value(0), images.value(1));
            if (!problem.isEmpty()) {
                endProgram(1, QStringLiteral("cannot write \"%1\": %2").arg(commandLine.outputFile, problem));
                return;
            }
            endProgram(0, {});
        });
    // It would stand where no mouse pointed.
    qt3d->setCursorVisible(false);
    if (!snapshot->start()) {
        endProgram(1, QStringLiteral("cannot render without a window: %1").arg(snapshot->error()));
        return;
    }
    // The picture waits for what is on show.
    // A stereo file holds each eye as the one-eye outputs show it.
    const std::vector<StereoOutput> outputs = holdsBothEyes(format)
                                                  ? std::vector{StereoOutput::LeftEye, StereoOutput::RightEye}
                                                  : std::vector<StereoOutput>{};
    whenOpenedFileShown(snapshot.get(), [this, outputs] { snapshot->capture(outputs); });
    openFile(commandLine.file, commandLine.fileKind);
}

void Qt3DGuiApplication::whenOpenedFileShown(QObject* context, const std::function<void()>& shown) {
    const bool photo = commandLine.fileKind == CommandLine::FileKind::Photo;
    if (photo) {
        QObject::connect(&*qt3d, &Qt3DImpl::photoLoaded, context, shown);
    } else {
        const auto whenSettled = [this, shown, loaded = std::make_shared<bool>(false)](bool modelReady) {
            *loaded = *loaded || modelReady;
            if (*loaded && qt3d && !qt3d->environmentLoading())
                shown();
        };
        QObject::connect(&*qt3d, &Qt3DImpl::modelLoaded, context, [whenSettled] { whenSettled(true); });
        QObject::connect(&*qt3d, &Qt3DImpl::environmentSettled, context,
                         [whenSettled] { whenSettled(false); });
    }
    QObject::connect(&*qt3d, photo ? &Qt3DImpl::photoLoadFailed : &Qt3DImpl::modelLoadFailed, context,
                     [this](const QString& message) { reportLoadFailure(message); });
}

void Qt3DGuiApplication::startFrameStats() {
    frameStats = FrameStatsRecorder(commandLine.frameStats, [this] { endProgram(0, {}); });
    if (!frameStats.active())
        return;
    // Qt 3D tells the application of no buffer swap; its frame action comes
    // once per frame of its aspect engine, which waits for the renderer to
    // have swapped the frame before.
    auto* frameAction = new Qt3DLogic::QFrameAction(qt3d->root());
    qt3d->root()->addComponent(frameAction);
    QObject::connect(frameAction, &Qt3DLogic::QFrameAction::triggered, frameAction,
                     [this] { frameStats.framePresented(); });
    whenOpenedFileShown(frameAction, [this] { frameStats.startCounting(); });
    // Also when the window is closed before the frames are done.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [this] { frameStats.report(); });
}

void Qt3DGuiApplication::reportLoadFailure(const QString& message) {
    if (snapshot || commandLine.frameStats.frames > 0) {
        endProgram(1, message);
        return;
    }
    window.showMessage(message);
}

void Qt3DGuiApplication::endProgram(int exitCode, const QString& message) {
    // The first outcome counts; a late failure of something else changes nothing.
    if (programEnding)
        return;
    programEnding = true;
    if (exitCode != 0)
        frameStats.discardReport();
    if (!message.isEmpty()) {
        const QString program = QFileInfo(QCoreApplication::arguments().value(0)).fileName();
        std::fprintf(stderr, "%s\n", qPrintable(program + QStringLiteral(": ") + message));
        std::fflush(stderr);
    }
    // Later, from the event loop: this may run before the loop has started,
    // and inside a signal of the snapshot or of the 3D part.
    QMetaObject::invokeMethod(
        &application,
        [this, exitCode] {
            // The view's container goes first, with the 3D view in it, as at
            // the end of the program: a main window still settling its layout
            // (just after it was shown) would otherwise move a container whose
            // window is gone, which Qt does not survive.
            if (window.isVisible())
                delete window.takeCentralWidget();
            // Qt 3D renders into the snapshot's surface until the 3D part is gone.
            qt3d.reset();
            snapshot.reset();
            QCoreApplication::exit(exitCode);
        },
        Qt::QueuedConnection);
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
    shell.connectParts(watcher,
                       {
                           .cycleStereoOutput = [this]() -> std::optional<StereoOutput> {
                               if (!qt3d)
                                   return std::nullopt;
                               return qt3d->cycleStereoOutput();
                           },
                           .swapEyes = [this]() -> std::optional<bool> {
                               if (!qt3d)
                                   return std::nullopt;
                               qt3d->setEyesSwapped(!qt3d->eyesSwapped());
                               return qt3d->eyesSwapped();
                           },
                           .surfaceUnderPointer = [this]() -> std::optional<glm::vec3> {
                               if (!qt3d || !qt3d->picker())
                                   return std::nullopt;
                               const std::optional<QVector3D> surface = qt3d->picker()->surface();
                               if (!surface)
                                   return std::nullopt;
                               return glm::vec3(surface->x(), surface->y(), surface->z());
                           },
                           .surfaceAtViewCentre = [this]() -> std::optional<glm::vec3> {
                               const std::optional<QVector3D> surface =
                                   qt3d ? qt3d->surfaceAtViewCentre() : std::nullopt;
                               if (!surface)
                                   return std::nullopt;
                               return glm::vec3(surface->x(), surface->y(), surface->z());
                           },
                           .sceneBox = [this]() -> std::optional<SceneBox> {
                               const std::optional<ModelBox> box = qt3d ? qt3d->modelBox() : std::nullopt;
                               if (!box)
                                   return std::nullopt;
                               return SceneBox{{box->minimum.x(), box->minimum.y(), box->minimum.z()},
                                               {box->maximum.x(), box->maximum.y(), box->maximum.z()}};
                           },
                           .showMeasurement =
                               [this](const std::optional<MeasuredSegment>& segment) {
                                   if (qt3d)
                                       qt3d->showMeasurement(segment);
                               },
                           .toggleFloatingWindow = [this]() -> std::optional<bool> {
                               if (!qt3d)
                                   return std::nullopt;
                               qt3d->setFloatingWindow(!qt3d->floatingWindow());
                               return qt3d->floatingWindow();
                           },
                           .saveStereoPhoto = [this] { saveStereoPhoto(); },
                       },
                       viewMessage);

    QObject::connect(panel, &CameraControl::OnClose,
                     [this] { QCoreApplication::postEvent(&window, new QCloseEvent); });

    // The panel's cursor toggle shows and hides the 3D cursor.
    QObject::connect(panel, &CameraControl::OnToggleCursor, [this](bool checked) {
        if (qt3d)
            qt3d->setCursorVisible(checked);
    });

    QObject::connect(&*qt3d, &Qt3DImpl::modelLoaded, [this] { frameLoadedModel(); });
    // A model that takes more than a moment says how far it got, over the view.
    QObject::connect(&*qt3d, &Qt3DImpl::modelLoadProgress, [this](const QString& name, int percent) {
        viewMessage->showMessage(QStringLiteral("Loading \"%1\": %2%").arg(name).arg(percent));
    });
    // A model that failed to open is told in the status bar; what was on
    // show stays. A photo's failure is told over the view by openStereoPhoto,
    // once. --output reports its own file's failure instead.
    QObject::connect(&*qt3d, &Qt3DImpl::modelLoadFailed, [this](const QString& message) {
        if (!snapshot)
            reportLoadFailure(message);
    });

    // Model and photo files dropped onto the window open as from the command line.
    const ViewerCapabilities opens = capabilities();
    fileDrops = new FileDropFilter(opens.modelSuffixes + opens.photoSuffixes, &window);
    fileDrops->watch(&window);
    fileDrops->watch(view);
    QObject::connect(fileDrops, &FileDropFilter::OnFileDropped,
                     [this](const QString& path) { openFile(path, fileKindOf(path, capabilities())); });

    navlib.addAction(loadModelAction);
    navlib.addAction(openPhotoAction);

    // A picture of a photo shows no model: the showroom would load unseen and
    // cost the picture seconds.
    const bool photoPicture = commandLine.action == CommandLine::Action::Snapshot &&
                              commandLine.fileKind == CommandLine::FileKind::Photo;
    qt3d->initialize(&camera, photoPicture ? Qt3DImpl::DefaultModel::Skip : Qt3DImpl::DefaultModel::Load);

    // The focus that follows the surface moves on with every frame Qt 3D runs.
    auto* frames = new Qt3DLogic::QFrameAction(qt3d->root());
    qt3d->root()->addComponent(frames);
    QObject::connect(frames, &Qt3DLogic::QFrameAction::triggered, &shell,
                     [this](float seconds) { shell.advanceFrame(seconds); });
}

void Qt3DGuiApplication::saveStereoPhoto() {
    if (!qt3d || !qt3d->renderer())
        return;
    if (!eyeCapture) {
        eyeCapture = new StereoEyeCapture(qt3d->renderer());
        QObject::connect(eyeCapture, &StereoEyeCapture::captured,
                         [this](const QImage& left, const QImage& right) {
                             viewMessage->showMessage(
                                 saveStereoPhotoToPictures(left, right, QDateTime::currentDateTime()));
                         });
    }
    eyeCapture->capture();
}

} // namespace all

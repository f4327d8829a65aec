#include "aurel_gui_application.h"

#include "aurel_update_event.h"
#include "common/application_look.h"
#include "common/camera_control.h"
#include "common/file_drop_filter.h"
#include "common/model_framing.h"
#include "common/stereo_output.h"
#include "common/stereo_photo.h"
#include "common/stereo_snapshot_file.h"
#include "common/view_message.h"
#include "model_file.h"
#include "picking_application_layer.h"
#include "vulkan_logging.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QWindow>
#include <cstdio>

namespace all {

AurelGuiApplication::AurelGuiApplication(int& argc, char** argv)
    : QApplication(argc, argv)
    , aurel(std::in_place)
    , window(aurel->window())
    , watcher(&window)
    , navlib(&camera)
    , openPhotoDialog([] {
        return QFileDialog::getOpenFileName(nullptr, QStringLiteral("Open Photo"), QString(),
                                            stereoPhotoFileFilter());
    }) {
    applyApplicationLook(*this);
    commandLine = parseCommandLine(QCoreApplication::arguments(), capabilities());
    if (commandLine.action == CommandLine::Action::Exit)
        return;
    // The option stands in for the variable, for this process and whatever it reads.
    if (!commandLine.stereoOutput.isEmpty())
        qputenv("DUOSCOPE_STEREO_OUTPUT", commandLine.stereoOutput.toLocal8Bit());
    if (commandLine.sceneSamples > 0)
        aurel->setSceneSamples(uint32_t(commandLine.sceneSamples));
    aurel->setSampleShading(qEnvironmentVariable("DUOSCOPE_SAMPLE_SHADING") == QLatin1String("1"));
    if (commandLine.action == CommandLine::Action::Snapshot) {
        snapshotExitCode = writeSnapshot();
        return;
    }
    // A model on the command line is read and parsed while the device and the
    // scene are made ready, and takes the terrain's place, which is then
    // never read (unless the model cannot be shown after all).
    std::future<ModelFile> firstModel;
    if (commandLine.fileKind == CommandLine::FileKind::Model) {
        firstModel = readModelFileInBackground(commandLine.file);
        aurel->leaveOutBundledModel();
    }
    // The engine's first frame is driven from here on.
    QCoreApplication::postEvent(this, new AurelUpdateEvent);
    connectParts();
    window.show();
    QString openError;
    if (firstModel.valid()) {
        if (!openReadModel(firstModel.get(), commandLine.file, &openError) && aurel)
            aurel->restoreBundledModel();
    } else {
        openFile(commandLine.file, commandLine.fileKind, &openError);
    }
    startFrameStats(openError);
}

AurelGuiApplication::~AurelGuiApplication() {
    // Before the main window goes: its container would take the Vulkan
    // window, and with it the surface, from under the swapchain.
    tearDownEngineHost();
}

ViewerCapabilities AurelGuiApplication::capabilities() {
    return {
        .modelSuffixes = {QStringLiteral("obj")},
        .photoSuffixes = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                          QStringLiteral("mpo")},
        .stereoOutputs = composedStereoOutputNames(),
        .sceneSampleCounts = {1, 2, 4, 8},
        .defaultSceneSamples = int(AurelImpl::kDefaultSceneSamples),
    };
}

bool AurelGuiApplication::event(QEvent* event) {
    if (event->type() == AurelUpdateEvent::eventType()) {
        engineApplication.processEvents(0);
        countPresentedFrames();
        advanceShellFrame();
        QCoreApplication::postEvent(this, new AurelUpdateEvent);
    }
    return QApplication::event(event);
}

void AurelGuiApplication::startFrameStats(const QString& openError) {
    frameStats = FrameStatsRecorder(commandLine.frameStats, [this] { endProgram(0); });
    if (!frameStats.active())
        return;
    if (!openError.isEmpty() && commandLine.frameStats.frames > 0) {
        // No figures for a scene other than the one asked for.
        frameStats.discardReport();
        failSnapshot(openError);
        endProgram(1);
        return;
    }
    // Leak hunts compare these between samples taken at the same window size.
    frameStats.setSampleFigures([this]() -> std::vector<std::pair<const char*, unsigned long long>> {
        if (!aurel)
            return {};
        const AurelImpl::GpuUse use = aurel->gpuUse();
        return {{"gpu_objects", use.objects}, {"gpu_bytes", use.bytes}};
    });
    // The file was read and the scene built before the first frame. The
    // engine presented one frame already while it started, before the file
    // was open and while the view had no size: it shows nothing of what was
    // opened, and counted with the first real one it would make one frame
    // look free.
    m_countedFrames = aurel ? aurel->presentedFrames() : 0;
    frameStats.startCounting();
    QObject::connect(this, &QCoreApplication::aboutToQuit, this, [this] { frameStats.report(); });
}

void AurelGuiApplication::endProgram(int exitCode) {
    // Later, from the event loop. The engine host goes in the destructor, as
    // at any end of the program: torn down while the event loop still runs,
    // just after the window showed, the main window could still move the
    // view's container, whose window would be gone, which Qt does not survive.
    QMetaObject::invokeMethod(
        this, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

void AurelGuiApplication::countPresentedFrames() {
    if (!aurel || !frameStats.active())
        return;
    for (const uint64_t presented = aurel->presentedFrames(); m_countedFrames < presented; ++m_countedFrames)
        frameStats.framePresented();
}

void AurelGuiApplication::advanceShellFrame() {
    if (!aurel)
        return;
    const uint64_t presented = aurel->presentedFrames();
    if (presented == m_shellFrames)
        return;
    m_shellFrames = presented;
    // The first frame steps nothing: there is no frame before it to count from.
    const float seconds = m_shellFrameClock.isValid() ? float(m_shellFrameClock.restart()) * 1e-3f : 0.0f;
    if (!m_shellFrameClock.isValid())
        m_shellFrameClock.start();
    shell.advanceFrame(seconds);
}

void AurelGuiApplication::tearDownEngineHost() {
    aurel.reset();
}

void AurelGuiApplication::openFile(const QString& path, CommandLine::FileKind kind, QString* error) {
    if (path.isEmpty())
        return;
    switch (kind) {
    case CommandLine::FileKind::Model:
        openModel(path, error);
        break;
    case CommandLine::FileKind::Photo:
        openStereoPhoto(path, error);
        break;
    case CommandLine::FileKind::None:
        break;
    }
}

bool AurelGuiApplication::openModel(const QString& path, QString* error) {
    return openReadModel(readModelFile(path), path, error);
}

bool AurelGuiApplication::openReadModel(ModelFile&& model, const QString& path, QString* error) {
    if (model.ok() && !aurel)
        model.error = QStringLiteral("Could not load the model \"%1\": the program is closing").arg(path);
    if (!model.ok()) {
        qCWarning(lcVulkanViewer).noquote() << model.error;
        window.showMessage(model.error);
        if (error)
            *error = model.error;
        return false;
    }
    showModel(std::move(model));
    return true;
}

void AurelGuiApplication::showModel(ModelFile&& model) {
    const BoundingSphere sphere = boundingSphereOfBox(model.minimum, model.maximum);
    m_modelBox = SceneBox{model.minimum, model.maximum};
    aurel->showModel(std::move(model));
    // The model's material is lit; nothing of the bundled scene's lights is
    // placed for a model of any size or place.
    aurel->setHeadlightEnabled(true);
    applyFraming(camera, frameModel(sphere, AurelImpl::kFieldOfView, camera.aspectRatio));
    // A picture keeps the framing's depth as it stands.
    if (commandLine.action != CommandLine::Action::Snapshot)
        shell.userModelShown();
}

bool AurelGuiApplication::openStereoPhoto(const QString& path, QString* error) {
    // Decoded no larger than the device's largest image, so no full-size copy is made first.
    const StereoPhoto photo = readStereoPhoto(path, aurel ? aurel->largestImageSide() : kLargestPhotoSide);
    QString problem = photo.error;
    if (photo.ok() && !(aurel && aurel->showPhoto(photo.sideBySide)))
        problem = QStringLiteral("Could not open the photo \"%1\": the view is not ready").arg(path);
    if (!problem.isEmpty()) {
        qCWarning(lcVulkanViewer).noquote() << problem;
        if (viewMessage)
            viewMessage->showMessage(problem, ViewMessage::kErrorMs);
    }
    if (error)
        *error = problem;
    return problem.isEmpty();
}

int AurelGuiApplication::failSnapshot(const QString& message) {
    const QString program = QFileInfo(QCoreApplication::arguments().value(0)).fileName();
    std::fprintf(stderr, "%s\n", qPrintable(program + QStringLiteral(": ") + message));
    std::fflush(stderr);
    return 1;
}

int AurelGuiApplication::writeSnapshot() {
    // The file first: one that cannot be shown fails before anything else is
    // reported. A model is read and parsed while the device is made ready.
    std::future<ModelFile> pendingModel;
    std::optional<ModelFile> model;
    const auto modelError = [&]() -> QString {
        if (pendingModel.valid())
            model = pendingModel.get();
        return model && !model->ok() ? model->error : QString();
    };
    StereoPhoto photo;
    if (commandLine.fileKind == CommandLine::FileKind::Model) {
        pendingModel = readModelFileInBackground(commandLine.file);
    } else if (commandLine.fileKind == CommandLine::FileKind::Photo) {
        photo = readStereoPhoto(commandLine.file);
        if (!photo.ok())
            return failSnapshot(photo.error);
    }

    // A folder that is not there fails before the picture is rendered.
    const QFileInfo target(commandLine.outputFile);
    if (!target.absoluteDir().exists()) {
        if (const QString error = modelError(); !error.isEmpty())
            return failSnapshot(error);
        return failSnapshot(QStringLiteral("cannot write \"%1\": the folder %2 does not exist")
                                .arg(commandLine.outputFile, target.absolutePath()));
    }

    // The camera as the window would have it, for the picture's shape.
    const QSize size = commandLine.outputSize;
    camera.viewShearEnabled = true;
    camera.aspectRatio = static_cast<float>(size.width()) / static_cast<float>(size.height());
    camera.updateProjectionMatrix();
    camera.updateViewMatrices();
    if (pendingModel.valid())
        aurel->leaveOutBundledModel();
    try {
        aurel->initializeOffscreen(&camera, size);
    } catch (...) {
        if (const QString error = modelError(); !error.isEmpty())
            return failSnapshot(error);
        throw;
    }
    if (const QString error = modelError(); !error.isEmpty())
        return failSnapshot(error);
    if (model)
        showModel(std::move(*model));
    else if (!photo.sideBySide.isNull() && !aurel->showPhoto(photo.sideBySide))
        return failSnapshot(
            QStringLiteral("Could not open the photo \"%1\": the view is not ready").arg(commandLine.file));

    // A stereo file holds each eye as the one-eye outputs show it.
    const SnapshotFormat format = snapshotFormatOf(commandLine.outputFile).value_or(SnapshotFormat::Png);
    QList<QImage> pictures;
    for (const StereoOutput eye : {StereoOutput::LeftEye, StereoOutput::RightEye}) {
        if (holdsBothEyes(format))
            aurel->setStereoOutput(eye);
        QString error;
        pictures.append(aurel->renderSnapshot(&error));
        if (pictures.back().isNull())
            return failSnapshot(QStringLiteral("no picture: %1").arg(error));
        if (!holdsBothEyes(format))
            break;
    }
    const QString problem =
        writeSnapshotFile(commandLine.outputFile, format, pictures.value(0), pictures.value(1));
    if (!problem.isEmpty())
        return failSnapshot(QStringLiteral("cannot write \"%1\": %2").arg(commandLine.outputFile, problem));
    return 0;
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
    QObject::connect(panel, &CameraControl::OnLoadImage, this, [this] {
        if (aurel)
            aurel->setViewMode(ViewMode::StereoImage);
    });

    // "Load Model" is run by the panel's model button and by the SpaceMouse
    // command of the same name. It switches back to the model on show.
    loadModelAction =
        new QAction(QIcon(QStringLiteral(":3D_contrast.png")), QStringLiteral("Load Model"), panel);
    QObject::connect(panel, &CameraControl::OnLoadModel, loadModelAction, &QAction::trigger);
    QObject::connect(loadModelAction, &QAction::triggered, this, [this] {
        if (aurel)
            aurel->setViewMode(ViewMode::Model);
    });

    // "Open Photo" is run by the panel's open-photo button and by the SpaceMouse command of the same name.
    openPhotoAction =
        new QAction(QIcon(QStringLiteral(":/stereo3.png")), QStringLiteral("Open Photo"), panel);
    QObject::connect(panel, &CameraControl::OnOpenPhoto, openPhotoAction, &QAction::trigger);
    QObject::connect(openPhotoAction, &QAction::triggered, this, [this] {
        const QString fileName = openPhotoDialog();
        if (!fileName.isEmpty())
            openStereoPhoto(fileName);
    });
    viewMessage = new ViewMessage(window.centralWidget());

    shell.connectParts(
        watcher,
        {
            .cycleStereoOutput = [this]() -> std::optional<StereoOutput> {
                if (!aurel)
                    return std::nullopt;
                return aurel->cycleStereoOutput();
            },
            .swapEyes = [this]() -> std::optional<bool> {
                if (!aurel)
                    return std::nullopt;
                aurel->setEyesSwapped(!aurel->eyesSwapped());
                return aurel->eyesSwapped();
            },
            .surfaceUnderPointer = [this]() -> std::optional<glm::vec3> {
                if (!aurel || !aurel->pickingLayer())
                    return std::nullopt;
                return aurel->pickingLayer()->surfaceUnderCursor();
            },
            .surfaceAtViewCentre = [this]() -> std::optional<glm::vec3> {
                if (!aurel || !aurel->pickingLayer())
                    return std::nullopt;
                const glm::vec2 size(window.renderWindow->width(), window.renderWindow->height());
                return aurel->pickingLayer()->surfaceSeenAt(size * 0.5f, size);
            },
            .sceneBox = [this]() -> std::optional<SceneBox> {
                if (aurel && aurel->showsBundledModel())
                    return aurel->bundledModelBox();
                return m_modelBox;
            },
            .showMeasurement =
                [this](const std::optional<MeasuredSegment>& segment) {
                    if (aurel)
                        aurel->showMeasurement(segment);
                },
            .toggleFloatingWindow = [this]() -> std::optional<bool> {
                if (!aurel)
                    return std::nullopt;
                aurel->setFloatingWindow(!aurel->floatingWindow());
                return aurel->floatingWindow();
            },
            .saveStereoPhoto =
                [this] {
                    if (!aurel)
                        return;
                    QImage left, right;
                    QString error;
                    viewMessage->showMessage(
                        aurel->grabEyes(&left, &right, &error)
                            ? saveStereoPhotoToPictures(left, right, QDateTime::currentDateTime())
                            : stereoPhotoFailedMessage(error));
                },
        },
        viewMessage);

    QObject::connect(panel, &CameraControl::OnClose, this,
                     [this] { QCoreApplication::postEvent(&window, new QCloseEvent); });

    // Model and photo files dropped onto the window open as from the command line.
    const ViewerCapabilities opens = capabilities();
    fileDrops = new FileDropFilter(opens.modelSuffixes + opens.photoSuffixes, &window);
    fileDrops->watch(&window);
    fileDrops->watch(view);
    QObject::connect(fileDrops, &FileDropFilter::OnFileDropped, this,
                     [this](const QString& path) { openFile(path, fileKindOf(path, capabilities())); });

    navlib.addAction(loadModelAction);
    navlib.addAction(openPhotoAction);

    aurel->initialize(panel, &camera);
}

} // namespace all

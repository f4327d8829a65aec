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
#include "model_import_job.h"
#include "picking_application_layer.h"
#include "vulkan_logging.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QWindow>
#include <cstdio>
#include <future>
#include <utility>

namespace all {

namespace {

// How long a load runs before the window says how far it got.
constexpr int kProgressDelayMs = 400;

QString modelFileFilter() {
    QStringList patterns;
    for (const std::string_view suffix : importableModelSuffixes())
        patterns << QStringLiteral("*.") + QString::fromLatin1(suffix.data(), qsizetype(suffix.size()));
    return QStringLiteral("Model Files (%1)").arg(patterns.join(QLatin1Char(' ')));
}

std::filesystem::path localPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Why a model that was read cannot be shown ("Could not load the model ..."),
// or nothing when it can.
QString refusalOf(const ModelImportOutcome& outcome, const QString& path) {
    if (!outcome.model)
        return QStringLiteral("Could not load the model \"%1\": %2")
            .arg(path, QString::fromStdString(outcome.cancelled ? std::string("cancelled") : outcome.error));
    if (outcome.model->primitives.empty())
        return QStringLiteral("Could not load the model \"%1\": it has no triangles").arg(path);
    return {};
}

// What the importer left out of a model, one line each.
void logWarnings(const ModelImportOutcome& outcome, const QString& path) {
    for (const std::string& warning : outcome.warnings)
        qCWarning(lcVulkanViewer).noquote()
            << QStringLiteral("The model \"%1\": %2").arg(path, QString::fromStdString(warning));
}

// Imports and prepares a model on a thread of its own, so that reading and
// parsing a large file overlaps with what start-up does meanwhile (the
// device, the scene).
std::future<ModelImportOutcome> importInBackground(const QString& path) {
    return std::async(std::launch::async, [file = localPath(path)] { return importPreparedModel(file); });
}

} // namespace

AurelGuiApplication::AurelGuiApplication(int& argc, char** argv)
    : QApplication(argc, argv)
    , aurel(std::in_place)
    , window(aurel->window())
    , watcher(&window)
    , navlib(&camera)
    , openModelDialog([] {
        return QFileDialog::getOpenFileName(nullptr, QStringLiteral("Open Model"), QString(),
                                            modelFileFilter());
    })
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
    // A model on the command line is read and parsed on a thread of its own
    // while the device and the scene are made ready, and takes the terrain's
    // place, which is then never read (unless the model cannot be shown after
    // all). Its frames are counted once it is on show.
    const bool firstModel = commandLine.fileKind == CommandLine::FileKind::Model;
    if (firstModel) {
        aurel->leaveOutBundledModel();
        loadModel(commandLine.file, [this](const QString& error) {
            if (!error.isEmpty() && aurel)
                aurel->restoreBundledModel();
            startFrameStats(error);
        });
    }
    // The engine's first frame is driven from here on.
    QCoreApplication::postEvent(this, new AurelUpdateEvent);
    connectParts();
    window.show();
    if (!firstModel) {
        QString openError;
        if (commandLine.fileKind == CommandLine::FileKind::Photo)
            openStereoPhoto(commandLine.file, &openError);
        startFrameStats(openError);
    }
}

AurelGuiApplication::~AurelGuiApplication() {
    // Closing the window ends a load still running.
    m_import.reset();
    // Before the main window goes: its container would take the Vulkan
    // window, and with it the surface, from under the swapchain.
    tearDownEngineHost();
}

ViewerCapabilities AurelGuiApplication::capabilities() {
    return {
        .modelSuffixes =
            [] {
                // Every format of the model importer.
                QStringList suffixes;
                for (const std::string_view suffix : importableModelSuffixes())
                    suffixes << QString::fromLatin1(suffix.data(), qsizetype(suffix.size()));
                return suffixes;
            }(),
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
    m_import.reset();
    m_progressTimer.stop();
    aurel.reset();
}

void AurelGuiApplication::openFile(const QString& path, CommandLine::FileKind kind) {
    if (path.isEmpty())
        return;
    switch (kind) {
    case CommandLine::FileKind::Model:
        loadModel(path);
        break;
    case CommandLine::FileKind::Photo:
        openStereoPhoto(path);
        break;
    case CommandLine::FileKind::None:
        break;
    }
}

void AurelGuiApplication::loadModel(const QString& path, std::function<void(const QString&)> done) {
    if (!aurel)
        return;
    // A load still running is dropped, so it can no longer report back.
    if (m_import)
        m_import->cancel();
    m_import = std::make_unique<ModelImportJob>(localPath(path));
    m_importPath = path;
    m_importPercent = 0;
    m_importDone = std::move(done);
    ModelImportJob* job = m_import.get();
    QObject::connect(job, &ModelImportJob::progressed, this,
                     [this](int percent) { m_importPercent = percent; });
    QObject::connect(job, &ModelImportJob::finished, this, [this, job] { onImportFinished(job); });
    m_progressTimer.start(kProgressDelayMs);
}

void AurelGuiApplication::onImportFinished(ModelImportJob* job) {
    if (job != m_import.get())
        return;
    m_progressTimer.stop();
    // Not deleted inside its own signal.
    m_import.release()->deleteLater();
    if (viewMessage)
        viewMessage->hide();
    QString error;
    openImportedModel(std::move(job->outcome()), m_importPath, &error);
    if (const std::function<void(const QString&)> done = std::exchange(m_importDone, {}))
        done(error);
}

bool AurelGuiApplication::openModel(const QString& path, QString* error) {
    return openImportedModel(importPreparedModel(localPath(path)), path, error);
}

bool AurelGuiApplication::openImportedModel(ModelImportOutcome&& outcome, const QString& path,
                                            QString* error) {
    logWarnings(outcome, path);
    QString problem = refusalOf(outcome, path);
    if (problem.isEmpty() && !aurel)
        problem = QStringLiteral("Could not load the model \"%1\": the program is closing").arg(path);
    if (!problem.isEmpty()) {
        qCWarning(lcVulkanViewer).noquote() << problem;
        window.showMessage(problem);
        if (error)
            *error = problem;
        return false;
    }
    showModel(std::move(outcome));
    return true;
}

void AurelGuiApplication::showModel(ModelImportOutcome&& outcome) {
    PreparedModel& model = *outcome.model;
    // A model without a box has nothing drawn; it was refused above.
    const std::array<glm::vec3, 2> box = model.box.value_or(std::array{glm::vec3(0.0f), glm::vec3(0.0f)});
    const BoundingSphere sphere = boundingSphereOfBox(box[0], box[1]);
    m_modelBox = SceneBox{box[0], box[1]};
    aurel->showModel(std::move(model));
    // Nothing of the bundled scene's lights is placed for a model of any
    // size or place: the headlight lights it from where it is seen.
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
    std::future<ModelImportOutcome> pendingModel;
    std::optional<ModelImportOutcome> model;
    const QString file = commandLine.file;
    const auto modelError = [&]() -> QString {
        if (pendingModel.valid())
            model = pendingModel.get();
        return model ? refusalOf(*model, file) : QString();
    };
    StereoPhoto photo;
    if (commandLine.fileKind == CommandLine::FileKind::Model) {
        pendingModel = importInBackground(commandLine.file);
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
    if (model) {
        logWarnings(*model, file);
        showModel(std::move(*model));
    } else if (!photo.sideBySide.isNull() && !aurel->showPhoto(photo.sideBySide))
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
    // command of the same name.
    loadModelAction =
        new QAction(QIcon(QStringLiteral(":3D_contrast.png")), QStringLiteral("Load Model"), panel);
    QObject::connect(panel, &CameraControl::OnLoadModel, loadModelAction, &QAction::trigger);
    QObject::connect(loadModelAction, &QAction::triggered, this, [this] {
        if (!aurel)
            return;
        // Back to the model even when the dialog is cancelled.
        aurel->setViewMode(ViewMode::Model);
        const QString fileName = openModelDialog();
        if (!fileName.isEmpty() && aurel)
            loadModel(fileName);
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
    // A model that takes more than a moment says how far it got, over the view.
    m_progressTimer.callOnTimeout(this, [this] {
        if (m_import && viewMessage)
            viewMessage->showMessage(
                QStringLiteral("Loading \"%1\": %2%").arg(m_importPath).arg(m_importPercent));
    });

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

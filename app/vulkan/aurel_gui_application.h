#pragma once

#include "TarnGui/gui_application.h"
#include "aurel_impl.h"
#include "common/command_line.h"
#include "common/frame_stats_recorder.h"
#include "common/orbital_stereo_camera.h"
#include "common/shell_wiring.h"
#include "common/spacemouse_navlib.h"
#include "common/view_message.h"
#include "common/window.h"
#include "common/window_destruction_watcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class QAction;

namespace all {

class FileDropFilter;
class ModelImportJob;
class ViewMessage;
struct ModelImportOutcome;

// The Vulkan program's application object. Its members are constructed in
// the order they are declared and destroyed in reverse; the engine host is
// torn down before any of them, on close or else at the end of the program,
// once.
class AurelGuiApplication : public QApplication {
    Q_OBJECT

public:
    // Reads the command line first. When it asks to print something and exit
    // (help, version, a usage error), nothing is wired or shown: the entry
    // point prints `commandLine` and returns its exit code. With --output the
    // picture is rendered and written here, without a window, and
    // `snapshotExitCode` holds what the program ends with.
    // Throws std::runtime_error when Vulkan cannot be started.
    AurelGuiApplication(int& argc, char** argv);
    ~AurelGuiApplication() override;

    // What this program opens and shows, as its command line describes it.
    static ViewerCapabilities capabilities();

    bool event(QEvent* event) override;

    // The engine's platform layer; its events are processed once per turn
    // of Qt's event loop.
    TarnGui::GuiApplication engineApplication;
    CommandLine commandLine;
    // Set once --output has finished: 0, or 1 after a message on standard error.
    std::optional<int> snapshotExitCode;
    // Empty once torn down.
    std::optional<AurelImpl> aurel;
    Window window;
    WindowDestructionWatcher watcher;
    OrbitalStereoCamera camera;
    SpacemouseNavlib navlib;
    // Mouse orbit state, see orbitWithMouse().
    QPoint lastMousePos;
    bool dragging = false;
    bool firstMove = false;
    // The connections both programs share (camera, panel, keys).
    ShellWiring shell{window, camera, {lastMousePos, dragging, firstMove}};
    QAction* loadModelAction = nullptr;
    // Asks for the model "Load Model" opens; an empty name means cancelled.
    // Tests may replace it; the real dialog is driven through the window system.
    std::function<QString()> openModelDialog;
    // Counts presented frames for --frames, --stats and --stats-every
    // (inactive without them).
    FrameStatsRecorder frameStats;
    // Asks for the stereo photo "Open Photo" opens; an empty name means
    // cancelled. Tests replace it to drive the action without a modal dialog.
    std::function<QString()> openPhotoDialog;
    QAction* openPhotoAction = nullptr;
    // Short messages over the 3D view: a photo that did not open.
    ViewMessage* viewMessage = nullptr;
    // Takes model and photo files dropped onto the main window or the 3D view.
    FileDropFilter* fileDrops = nullptr;

    // Opens a model or stereo photo file by what its name ends in. A file that
    // cannot be shown keeps what is on show and says why in the window. A
    // model is read on a thread of its own (loadModel()).
    void openFile(const QString& path, CommandLine::FileKind kind);
    // Reads a model through the importer on a thread of its own and shows it
    // when it is ready; a load still running is cancelled. Files that take
    // more than a moment say how far they got, over the view. Failures are
    // said in the window; what is on show stays. `done` is called with the
    // message of a failure (empty when the model is on show), unless another
    // load takes this one's place first.
    void loadModel(const QString& path, std::function<void(const QString& error)> done = {});
    // Whether a model given to loadModel() is still being read.
    bool modelLoading() const noexcept { return m_import != nullptr; }
    // loadModel() waited for: false (with the reason in `error`) when nothing
    // was opened.
    bool openModel(const QString& path, QString* error = nullptr);
    bool openStereoPhoto(const QString& path, QString* error = nullptr);

private:
    // Every connection of the program, made once, in one place.
    void connectParts();
    void tearDownEngineHost();
    // Shows a model imported without error, framed and lit.
    void showModel(ModelImportOutcome&& outcome);
    // Shows the model imported from `path`, or says why it cannot be shown;
    // false then.
    bool openImportedModel(ModelImportOutcome&& outcome, const QString& path, QString* error);
    void onImportFinished(ModelImportJob* job);
    // --output: reads the command line's file, renders the picture, writes
    // it; the exit code.
    int writeSnapshot();
    int failSnapshot(const QString& message);
    // --frames, --stats, --stats-every: counts presented frames from the
    // first one on; with --frames a file that did not open (`openError`)
    // ends the program with 1.
    void startFrameStats(const QString& openError);
    // Ends the event loop with `exitCode`, after the engine host has gone.
    void endProgram(int exitCode);
    // Hands the frames presented since the last call to frameStats.
    void countPresentedFrames();
    uint64_t m_countedFrames = 0;
    // Steps the shell's focus once per presented frame by the time since the last.
    void advanceShellFrame();
    uint64_t m_shellFrames = 0;
    QElapsedTimer m_shellFrameClock;
    // The box of the model the user opened; nothing for the bundled terrain.
    std::optional<SceneBox> m_modelBox;
    // The model being read for loadModel(), its file, how far it got, and
    // when to say so.
    std::unique_ptr<ModelImportJob> m_import;
    QString m_importPath;
    int m_importPercent = 0;
    std::function<void(const QString&)> m_importDone;
    QTimer m_progressTimer;
};

} // namespace all

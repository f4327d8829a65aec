#pragma once

#include "common/command_line.h"
#include "common/frame_stats_recorder.h"
#include "common/orbital_stereo_camera.h"
#include "common/shell_wiring.h"
#include "common/spacemouse_navlib.h"
#include "common/view_message.h"
#include "common/window.h"
#include "common/window_destruction_watcher.h"
#include "qt3d_impl.h"

#include <QApplication>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWindow>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class StereoEyeCapture;
class StereoSnapshot;

namespace all {
class FileDropFilter;
}

namespace all {

// The Qt 3D program's application object. It owns every long-lived part by
// value; the member order is the construction order, so shutdown runs in
// reverse: the 3D part (unless the close reaction already destroyed it) goes
// before the QApplication.
class Qt3DGuiApplication {
public:
    // Reads the command line first. When it asks to print something and exit
    // (help, version, a usage error), nothing is wired or shown: the entry
    // point prints `commandLine` and returns its exit code instead of running
    // the event loop. With --output the window stays hidden and the event loop
    // ends with the snapshot's exit code.
    Qt3DGuiApplication(int& argc, char** argv);
    ~Qt3DGuiApplication();

    // What this program opens and shows, as its command line describes it.
    static ViewerCapabilities capabilities();

    QApplication application;
    CommandLine commandLine;
    std::optional<Qt3DImpl> qt3d;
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
    // Asks for the model file "Load Model" opens; an empty name means cancelled.
    // Tests replace it to drive the action without a modal dialog.
    std::function<QString()> openModelDialog;
    QAction* loadModelAction = nullptr;
    // The same for the stereo photo "Open Photo" opens.
    std::function<QString()> openPhotoDialog;
    QAction* openPhotoAction = nullptr;
    // Short messages over the 3D view: the stereo output after a change, a
    // photo that did not open.
    ViewMessage* viewMessage = nullptr;
    // Made on the first stereo photo (S); part of the 3D part's frame graph.
    QPointer<StereoEyeCapture> eyeCapture;

    // Opens a stereo photo (side-by-side JPEG or PNG, or MPO) and shows it; a
    // file that cannot be read keeps the current view and shows why in the
    // window. False (with the reason in `error`) when nothing was opened.
    bool openStereoPhoto(const QString& path, QString* error = nullptr);
    // Takes model and photo files dropped onto the main window or the 3D view.
    FileDropFilter* fileDrops = nullptr;
    // Present while --output renders its picture.
    std::unique_ptr<StereoSnapshot> snapshot;
    // Counts frames for --frames, --stats and --stats-every (inactive without them).
    FrameStatsRecorder frameStats;

    // Opens a model or stereo photo file by what its name ends in.
    void openFile(const QString& path, CommandLine::FileKind kind);
    // Stereo photos: side-by-side JPEG and PNG files, and MPO files.
    void openPhoto(const QString& path);

private:
    // Every connection of the program, made once, in one place.
    void connectParts();
    // S: both eyes as a stereo photo in the user's pictures folder, once Qt 3D has drawn them.
    void saveStereoPhoto();
    // A model of the user's is framed (orbit centre, distance, focus plane,
    // eye disparity, clip planes) and lit when its materials need it; the
    // bundled showroom keeps its start view and its own look.
    void frameLoadedModel();
    // --output: renders the composed picture of what the command line opened
    // and ends the event loop with 0, or with 1 and a message on standard error.
    void startSnapshot();
    // --frames, --stats, --stats-every: counts the frames Qt 3D renders once
    // what the command line opened is on show, and ends the program after
    // the frames asked for.
    void startFrameStats();
    // Runs `shown` (perhaps more than once) when what the command line opened,
    // or the default model, is on show; a model also waits for the sky behind
    // it. A failure to open it goes to reportLoadFailure.
    void whenOpenedFileShown(QObject* context, const std::function<void()>& shown);
    // Ends the event loop with `exitCode` once, after the 3D part has gone;
    // a message goes to standard error first.
    void endProgram(int exitCode, const QString& message);
    // A file that could not be opened (already logged): with --output or
    // --frames the program fails with the message, otherwise the window shows
    // it and the viewer goes on.
    void reportLoadFailure(const QString& message);
    bool programEnding = false;
};

} // namespace all

#pragma once

#include "common/frame_stats_recorder.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace all {

// What a viewer program can open and show; each program fills it with its own.
struct ViewerCapabilities {
    // Lower-case file name suffixes without the dot.
    QStringList modelSuffixes;
    QStringList photoSuffixes;
    // The values --stereo-output accepts, as DUOSCOPE_STEREO_OUTPUT spells them.
    QStringList stereoOutputs;
    // The samples per pixel of the 3D scene that --samples accepts, rising,
    // and the one the program renders with without it.
    QList<int> sceneSampleCounts{1};
    int defaultSceneSamples = 1;
};

// The command line of a viewer program, read and checked.
struct CommandLine {
    enum class Action {
        // Show the main window.
        Run,
        // Render one frame of the composed stereo output to `outputFile` and exit.
        Snapshot,
        // Print `message` and exit with `exitCode` (help, version, a usage error).
        Exit,
    };
    enum class FileKind { None, Model, Photo };

    static constexpr int kUsageError = 2;
    static constexpr QSize kDefaultSnapshotSize{1920, 1080};

    Action action = Action::Run;
    // The file to open, absolute; readable when the command line was read.
    QString file;
    FileKind fileKind = FileKind::None;
    // Empty: DUOSCOPE_STEREO_OUTPUT (or its default) decides.
    QString stereoOutput;
    QString outputFile;
    QSize outputSize = kDefaultSnapshotSize;
    // --samples N: the samples per pixel of the 3D scene; 0 leaves the
    // program's own default. Lets the two programs be measured at the same
    // pixel work.
    int sceneSamples = 0;

    // --frames N: the program ends by itself after N frames of the opened
    // scene. --stats: frame count, times and memory on standard output at the
    // end. --stats-every K: the frame number and the resident memory every K
    // frames while running.
    FrameStatsOptions frameStats;

    // For Action::Exit: one line for standard error when `exitCode` is not 0,
    // the help or version text for standard output when it is.
    QString message;
    int exitCode = 0;
};

// Reads `arguments` (the program name first, Qt's own options already taken
// out, as QCoreApplication::arguments() has them). Needs the application
// object for the help text and for the name and version it prints. Never
// exits the process itself.
CommandLine parseCommandLine(const QStringList& arguments, const ViewerCapabilities& capabilities);

// What `path` is to a viewer with `capabilities`, by its suffix.
CommandLine::FileKind fileKindOf(const QString& path, const ViewerCapabilities& capabilities);

// Prints an Exit command line's message where it belongs; returns its exit code.
int printCommandLineMessage(const CommandLine& commandLine);

// For main(), before the QApplication exists, which aborts without a display.
// With a display, or a Qt platform chosen by QT_QPA_PLATFORM or -platform,
// returns nothing and the program starts as usual. Without one, the command
// line is read with a QCoreApplication of its own: help, version and usage
// errors are answered here (their exit code is returned); --output goes on
// under Qt's offscreen platform, which renders wherever the graphics stack
// allows and otherwise fails with one line; a window to show gives one line
// and kExitNoDisplay.
std::optional<int> answerWithoutDisplay(int argc, char** argv, const ViewerCapabilities& capabilities);

inline constexpr int kExitNoDisplay = 1;

} // namespace all

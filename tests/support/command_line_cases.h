#pragma once

// A viewer program's command line, checked the way a user meets it: the real
// executable started with a list of arguments, its exit code, its one line on
// standard error or its text on standard output, and, for --output, colours
// where each eye must land in the picture. Shared by both programs' tests.

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace testing_support {

struct ColorProbe {
    // Position as a share of the picture's width and height.
    double x;
    double y;
    QColor expected;
};

struct CommandLineCase {
    const char* name;
    // "@" at the start of an argument stands for the fixture folder, "@OUTPUT"
    // for the picture this case writes.
    QStringList arguments;
    int exitCode;
    // Expected in standard output (exit code 0) or in our one line on standard error.
    QString message;
    // For --output runs that succeed: where each eye's colours must show.
    std::vector<ColorProbe> probes = {};
};

struct ProgramRun {
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts `program` with `arguments` under `environment` and waits for it.
// With `echo`, what it printed is passed on to this test's output (so that,
// for one, the Vulkan validation layer's messages in it fail the test).
// An empty `workingDirectory` keeps this test's own.
ProgramRun runProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, int timeoutMs, bool echo,
                      const QString& workingDirectory = {});

// Makes `folder`/scene as a hostile download would bring it: shaders, models
// and pictures under the names the programs' own scene folder uses, each of
// them garbage. A program started inside `folder` must not read any of them.
bool writeHostileSceneFolder(const QString& folder);
// Runs `program` for one --output picture from `fixtureFolder` and from a
// folder with a hostile scene/ in it, and expects the same picture of both.
void expectWorkingDirectorySceneIgnored(const QString& program, const QString& programName,
                                        const QString& fixtureFolder, int timeoutMs, bool echo);

// The lines on standard error that start with "<programName>: ": ours;
// libraries underneath may log too.
QStringList ownErrorLines(const QString& err, const QString& programName);

// The test photo: each eye's half has its own colour above and below the
// middle, so a swapped eye, a swapped half or an upside-down picture fails.
inline const QColor kPhotoLeftTop(255, 0, 0);
inline const QColor kPhotoLeftBottom(0, 255, 0);
inline const QColor kPhotoRightTop(0, 0, 255);
inline const QColor kPhotoRightBottom(255, 255, 255);
QImage sideBySideTestPhoto(QSize size = QSize(400, 200));

// What both programs' anaglyph output makes of a left and a right colour: red
// and green of the left eye, blue mixed from the right eye.
QColor plainAnaglyph(QColor left, QColor right);

// `arguments` with a leading "@" replaced by `folder` and a slash.
QStringList withFixtureFolder(const QStringList& arguments, const QString& folder);

// Writes `bytes` to `folder`/`name`; false when it cannot.
bool writeFixtureFile(const QString& folder, const QString& name, const QByteArray& bytes);
// Writes the fixtures sharedCommandLineCases() needs besides "model.obj",
// which each program's test writes for itself; false when it cannot.
bool writeSharedCommandLineFixtures(const QString& folder);

// The cases both programs answer alike, given the fixtures both tests write:
// "photo.png" (sideBySideTestPhoto()), "truncated.png" (a third of it),
// "model.obj" (any model the program shows) and "notes.txt" (not a model),
// with DUOSCOPE_STEREO_OUTPUT set to something every case overrides. Their
// --output pictures measure 320 x 180.
std::vector<CommandLineCase> sharedCommandLineCases();
// The shared cases followed by a program's own.
std::vector<CommandLineCase> sharedCommandLineCasesAnd(const std::vector<CommandLineCase>& own);

// Files no viewer may read, as a hostile download brings them, one set for
// models ("obj") and one for photos ("png"): a FIFO (reading it would wait for
// a writer forever), a symlink to /dev/zero (endless bytes), a folder, an
// empty file and a sparse file one byte past the kind's size limit (it costs
// no disk). Each with the words its refusal contains.
struct SpecialFile {
    const char* name;
    QString fileName;
    QString reason;
};
std::vector<SpecialFile> specialFiles(const QString& suffix);
// Makes the special files of both suffixes in `folder`; false when it cannot.
bool writeSpecialFiles(const QString& folder);

// The special files of both kinds on the command line, alone and with
// --output: refused as unreadable (exit 2) at once; an empty file, a broken
// one, fails to load with --output (exit 1).
std::vector<CommandLineCase> specialFileCommandLineCases();

// `environment` without any display or chosen Qt platform, as on a server
// reached by ssh.
QProcessEnvironment withoutDisplay(QProcessEnvironment environment);
// What both programs answer without a display: help, version and usage errors
// as with one; a window to show gives one line and exit code 1. Then the
// program's own cases (--output, which depends on its graphics stack).
std::vector<CommandLineCase> noDisplayCommandLineCasesAnd(const std::vector<CommandLineCase>& own);

// The share of a picture's pixels for which `isModel` holds.
double shareOfPixels(const QImage& picture, const std::function<bool(QColor)>& isModel);

// A framed model's --output picture (one eye over the whole picture): the
// model fills a good part of it, its centre in the middle, and nothing of it
// is cut away by the near plane (a cut leaves a share far below the one of a
// square seen whole).
void expectFramedModel(const QImage& picture, const std::function<bool(QColor)>& isModel);

// The --output cases of the outputs that came after the first ones (Dubois
// anaglyph, top-bottom, row-interleaved) over the test photo at
// sideBySideTestPhoto()'s proportions, for a picture of 320 x 180 written
// with the arguments `snapshot`; sharedCommandLineCases() ends with them.
std::vector<CommandLineCase> laterStereoOutputCases(const QStringList& snapshot);

// Checks what the program did in one case of the table: the exit code, the
// message, and for --output the picture at `output`, which must measure
// `pictureSize` and show the case's colours.
void expectCommandLineResult(const CommandLineCase& c, const ProgramRun& result, const QString& programName,
                             const QString& output, QSize pictureSize);

// The case's arguments with "@OUTPUT" replaced by `output`.
QStringList argumentsWithOutput(const CommandLineCase& c, const QString& output);

} // namespace testing_support

/*
 * Turns the program's arguments into one checked CommandLine: open a window, render a picture, or
 * print a message and exit. parseCommandLine neither prints nor ends the process; it stops at the
 * first problem and returns it as an exit with a message, which printCommandLineMessage writes
 * out. answerWithoutDisplay is for the time before a windowed application object exists: without a
 * display it parses under a short-lived QCoreApplication and either answers at once or lets a
 * picture run go on offscreen. What the program can open and render comes in through
 * ViewerCapabilities, which feeds the help text as well as the checks.
 */
#include "common/command_line.h"

#include "common/application_look.h"
#include "common/stereo_snapshot_file.h"
#include "common/user_file_reason.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace all {

namespace {

// Each refusal in parseCommandLine leaves through here, so all carry the program's name and the
// same exit code. The final line break is added by printCommandLineMessage.
CommandLine exitWith(const QString& programName, const QString& problem) {
    CommandLine result;
    result.action = CommandLine::Action::Exit;
    result.exitCode = CommandLine::kUsageError;
    // One line, whatever the problem text carries.
    QString line = programName + QStringLiteral(": ") + problem;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    result.message = line;
    return result;
}

QString quoted(const QStringList& names) {
    QStringList parts;
    for (const QString& name : names)
        parts << QLatin1Char('"') + name + QLatin1Char('"');
    return parts.join(QStringLiteral(", "));
}

// The suffixes come without their dot: obj and ply give ".obj .ply".
QString suffixList(const QStringList& suffixes) {
    QStringList parts;
    for (const QString& suffix : suffixes)
        parts << QLatin1Char('.') + suffix;
    return parts.join(QLatin1Char(' '));
}

// Empty when `path` names a file the program will be able to read as `kind`.
// It goes through the same reader the program opens files with, so a FIFO,
// a device or an oversized file is refused here at once instead of hanging
// the program or filling its memory later.
QString unreadableReason(const QString& path, CommandLine::FileKind kind) {
    // A stat never blocks, and "no such file" is the one reason worth its own words.
    const QFileInfo info(path);
    // A symbolic link whose target is gone does not exist for QFileInfo but is still a link, so it
    // passes on to the file check below and gets that check's reason.
    if (!info.exists() && !info.isSymLink())
        return QStringLiteral("no such file");
    // An empty regular file is a broken model or photo, not an unreadable
    // one: its reader says so, as for any other broken file.
    if (info.isFile() && info.size() == 0)
        return {};
    // Checked, not read: the program reads the file once when it opens it.
    const std::string problem = checkUserFile(
        path.toStdString(), kind == CommandLine::FileKind::Model ? UserFileKind::Model : UserFileKind::Photo);
    return problem.empty() ? QString() : userFileReason(problem);
}

// Both eyes are rendered at the picture's size with every sample kept until
// they are resolved: this many samples in all keeps the render targets of one
// --output run near a gigabyte. 8192x8192 fits at one sample, 3840x2160 at eight.
constexpr qint64 kLargestSnapshotSamples = qint64(1) << 27;
// Both eyes count towards the limit: 8192x8192 at one sample is 67108864 samples for one eye and
// 134217728 for two, exactly the limit.
constexpr int kEyeLayers = 2;
// Kept within what one texture is sure to hold.
constexpr int kLargestSide = 8192;

} // namespace

// The checks run in a fixed order, not the order typed, and the first failure is returned. Help
// and version come before the option values are judged, the sample total after both size and
// sample count are known, and the file last. The application's name and version must be set
// beforehand, since --version prints them.
CommandLine parseCommandLine(const QStringList& arguments, const ViewerCapabilities& capabilities) {
    // The first argument is the program itself; the parser skips it as well, so the list must
    // include it.
    const QString programName =
        arguments.isEmpty() ? QCoreApplication::applicationName() : QFileInfo(arguments.first()).fileName();

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral(
            "Stereoscopic 3D viewer. Opens a model (%1) or a side-by-side or MPO stereo photo (%2).")
            .arg(suffixList(capabilities.modelSuffixes), suffixList(capabilities.photoSuffixes)));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption stereoOutput(
        QStringLiteral("stereo-output"),
        QStringLiteral("How both eyes reach the screen: %1. Overrides DUOSCOPE_STEREO_OUTPUT.")
            .arg(capabilities.stereoOutputs.join(QStringLiteral(", "))),
        QStringLiteral("MODE"));
    const QCommandLineOption output(
        QStringLiteral("output"),
        QStringLiteral("Render one frame to <FILE> and exit, without showing a window: a .png file "
                       "holds the stereo output, a .mpo file both eyes (Multi-Picture Object), a .jps "
                       "file both eyes side by side, the right eye on the left."),
        QStringLiteral("FILE"));
    const QCommandLineOption size(
        QStringLiteral("size"),
        QStringLiteral(
            "Size of the --output picture, of each eye's for .mpo and .jps (default %1x%2). Each side "
            "from 1 to %3, and width x height x samples x %4 eyes at most %5 (8192x8192 at 1 "
            "sample, 3840x2160 at 8).")
            .arg(CommandLine::kDefaultSnapshotSize.width())
            .arg(CommandLine::kDefaultSnapshotSize.height())
            .arg(kLargestSide)
            .arg(kEyeLayers)
            .arg(kLargestSnapshotSamples),
        QStringLiteral("WxH"));
    const QCommandLineOption frames(
        QStringLiteral("frames"),
        QStringLiteral("Render <N> frames of the scene as fast as possible, then exit."),
        QStringLiteral("N"));
    const QCommandLineOption stats(
        QStringLiteral("stats"),
        QStringLiteral("At the end, print frames, wall time, CPU time per frame, peak resident memory and "
                       "the time to the first presented frame on standard output."));
    const QCommandLineOption statsEvery(
        QStringLiteral("stats-every"),
        QStringLiteral("Print the frame number and the resident memory every <K> frames."),
        QStringLiteral("K"));
    QStringList sampleCountNames;
    for (const int count : capabilities.sceneSampleCounts)
        sampleCountNames << QString::number(count);
    const QCommandLineOption samples(QStringLiteral("samples"),
                                     QStringLiteral("Samples per pixel of the 3D scene: %1 (default %2).")
                                         .arg(sampleCountNames.join(QStringLiteral(", ")))
                                         .arg(capabilities.defaultSceneSamples),
                                     QStringLiteral("N"));
    parser.addOptions({stereoOutput, output, size, frames, stats, statsEvery, samples});
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The model or stereo photo to open."),
                                 QStringLiteral("[file]"));

    // parse only reports a problem, while QCommandLineParser::process would print it and end the
    // program here, before the caller could act.
    if (!parser.parse(arguments))
        return exitWith(programName, parser.errorText() + QStringLiteral(" (see --help)"));

    // Checked before the option values, so --help works beside a bad --size; an unknown option has
    // already failed above.
    if (parser.isSet(help)) {
        CommandLine result;
        result.action = CommandLine::Action::Exit;
        result.message = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        CommandLine result;
        result.action = CommandLine::Action::Exit;
        // As the title bar shows it: the name already ends in " - ".
        result.message =
            QCoreApplication::applicationName() + QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return result;
    }

    CommandLine result;
    if (parser.isSet(stereoOutput)) {
        result.stereoOutput = parser.value(stereoOutput);
        if (!capabilities.stereoOutputs.contains(result.stereoOutput))
            return exitWith(programName, QStringLiteral("unknown stereo output \"%1\"; known are %2")
                                             .arg(result.stereoOutput, quoted(capabilities.stereoOutputs)));
    }

    if (parser.isSet(output)) {
        result.action = CommandLine::Action::Snapshot;
        // Made absolute against the current directory now, so a later change of directory does not
        // move the picture.
        result.outputFile = QFileInfo(parser.value(output)).absoluteFilePath();
        if (!snapshotFormatOf(result.outputFile))
            return exitWith(programName,
                            QStringLiteral("--output writes PNG, MPO or JPS files; \"%1\" does not end in "
                                           ".png, .mpo or .jps")
                                .arg(parser.value(output)));
    }
    if (parser.isSet(size)) {
        if (!parser.isSet(output))
            return exitWith(programName, QStringLiteral("--size is the size of the --output picture; "
                                                        "give --output as well"));
        // Five digits at most keep toInt from overflowing. 1280x720 gives 1280 and 720; text that
        // does not match, such as 1280X720, gives 0 for both and is refused by the same test as a
        // side out of range.
        static const QRegularExpression sizePattern(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
        const QRegularExpressionMatch match = sizePattern.match(parser.value(size));
        const int width = match.hasMatch() ? match.captured(1).toInt() : 0;
        const int height = match.hasMatch() ? match.captured(2).toInt() : 0;
        if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide)
            return exitWith(programName,
                            QStringLiteral("--size \"%1\" is not WIDTHxHEIGHT with both from 1 to %2")
                                .arg(parser.value(size))
                                .arg(kLargestSide));
        result.outputSize = QSize(width, height);
    }

    // A count of frames: a positive whole number, small enough for an int.
    const auto frameCount = [&](const QCommandLineOption& option, int* value) {
        // Nine digits end at 999999999, below the int limit of 2147483647. A sign, a blank or a
        // tenth digit fails the pattern and leaves 0, which is refused like a typed 0; 007 passes
        // as 7.
        static const QRegularExpression countPattern(QStringLiteral("^\\d{1,9}$"));
        const QString text = parser.value(option);
        *value = countPattern.match(text).hasMatch() ? text.toInt() : 0;
        return *value > 0;
    };
    if (parser.isSet(frames) && !frameCount(frames, &result.frameStats.frames))
        return exitWith(programName,
                        QStringLiteral("--frames \"%1\" is not a number of frames from 1 to 999999999")
                            .arg(parser.value(frames)));
    if (parser.isSet(statsEvery) && !frameCount(statsEvery, &result.frameStats.statsEvery))
        return exitWith(programName,
                        QStringLiteral("--stats-every \"%1\" is not a number of frames from 1 to 999999999")
                            .arg(parser.value(statsEvery)));
    result.frameStats.stats = parser.isSet(stats);
    if (parser.isSet(samples)) {
        static const QRegularExpression samplesPattern(QStringLiteral("^\\d{1,2}$"));
        const QString text = parser.value(samples);
        // Text that is not one or two digits becomes 0, which is refused as long as the
        // capabilities do not list 0 as a sample count.
        const int count = samplesPattern.match(text).hasMatch() ? text.toInt() : 0;
        if (!capabilities.sceneSampleCounts.contains(count))
            return exitWith(programName, QStringLiteral("--samples \"%1\" is not a sample count this program "
                                                        "renders with; it takes %2")
                                             .arg(text, sampleCountNames.join(QStringLiteral(", "))));
        result.sceneSamples = count;
    }
    // Judged once size and samples are both read, and also when neither was given, since the
    // default size and sample count have to fit too.
    if (result.action == CommandLine::Action::Snapshot) {
        const int samplesPerPixel =
            result.sceneSamples > 0 ? result.sceneSamples : capabilities.defaultSceneSamples;
        // The product is built in 64 bits: 8192x8192 at 16 samples for two eyes is 2147483648, one
        // more than an int holds. At least one sample is counted, so a default of 0 cannot make
        // the product vanish. 3840x2160 at 8 gives 132710400 and passes.
        const qint64 allSamples = qint64(result.outputSize.width()) * result.outputSize.height() *
                                  std::max(samplesPerPixel, 1) * kEyeLayers;
        if (allSamples > kLargestSnapshotSamples)
            return exitWith(
                programName,
                QStringLiteral("--size %1x%2 at %3 samples per pixel needs %4 samples for both eyes, "
                               "more than the %5 an --output picture may have (see --help)")
                    .arg(result.outputSize.width())
                    .arg(result.outputSize.height())
                    .arg(samplesPerPixel)
                    .arg(allSamples)
                    .arg(kLargestSnapshotSamples));
    }
    if (result.action == CommandLine::Action::Snapshot &&
        (result.frameStats.frames > 0 || result.frameStats.stats || result.frameStats.statsEvery > 0))
        return exitWith(programName, QStringLiteral("--output renders one picture; it does not go with "
                                                    "--frames, --stats or --stats-every"));

    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return exitWith(programName, QStringLiteral("one file at a time, not %1").arg(files.size()));
    if (files.size() == 1) {
        const QFileInfo info(files.first());
        // The suffix alone settles the kind, and the check below needs it to choose between model
        // and photo.
        result.fileKind = fileKindOf(files.first(), capabilities);
        if (result.fileKind == CommandLine::FileKind::None)
            return exitWith(programName,
                            QStringLiteral("cannot open \"%1\": not a model (%2) or a photo (%3)")
                                .arg(files.first(), suffixList(capabilities.modelSuffixes),
                                     suffixList(capabilities.photoSuffixes)));
        if (const QString reason = unreadableReason(files.first(), result.fileKind); !reason.isEmpty())
            return exitWith(programName, QStringLiteral("cannot read \"%1\": %2").arg(files.first(), reason));
        result.file = info.absoluteFilePath();
    }
    return result;
}

// Only the last suffix counts, in lower case: scene.v2.OBJ is looked up as obj, so the lists must
// hold lower-case suffixes without a dot. Models are tried first, so a suffix in both lists means
// a model.
CommandLine::FileKind fileKindOf(const QString& path, const ViewerCapabilities& capabilities) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (capabilities.modelSuffixes.contains(suffix))
        return CommandLine::FileKind::Model;
    if (capabilities.photoSuffixes.contains(suffix))
        return CommandLine::FileKind::Photo;
    return CommandLine::FileKind::None;
}

namespace {

// Whether Qt will find a window system: a platform named outright (Qt then
// says itself what it lacks), or the display the default platforms look for.
bool displayOrPlatformChosen(int argc, char** argv) {
    // A variable that is set but empty counts as not set, here and for the displays below.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i)
        if (argv[i] && (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0))
            return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

// Call this before a QApplication is made, which would end the process on finding no display. A
// number is the exit code to leave with; nullopt means go on as usual. The parsed result is not
// handed back, so a caller that goes on has to parse the arguments itself.
std::optional<int> answerWithoutDisplay(int argc, char** argv, const ViewerCapabilities& capabilities) {
    if (displayOrPlatformChosen(argc, argv))
        return std::nullopt;
    CommandLine commandLine;
    {
        // The inner block ends this object's life before the function returns, because Qt allows
        // one application object at a time and the caller may still make its own. It has to exist
        // before the parsing, which reads its arguments and name.
        QCoreApplication core(argc, argv);
        applyApplicationNames(core);
        commandLine = parseCommandLine(QCoreApplication::arguments(), capabilities);
    }
    switch (commandLine.action) {
    case CommandLine::Action::Exit:
        return printCommandLineMessage(commandLine);
    case CommandLine::Action::Snapshot:
        // The picture needs no screen; the offscreen platform stands in for one.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::nullopt;
    case CommandLine::Action::Run:
        break;
    }
    // The name is taken from argv because the application object is gone by here; it stays empty
    // when argv holds none.
    const QString program =
        argc > 0 && argv[0] ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() : QString();
    std::fprintf(stderr,
                 "%s: no display to show the window on (DISPLAY is not set); --output renders "
                 "a picture without one\n",
                 qPrintable(program));
    std::fflush(stderr);
    return kExitNoDisplay;
}

// Returns the exit code so that a caller can print and leave in one step. A successful answer goes
// to standard output, where it can be piped, a failure to standard error.
int printCommandLineMessage(const CommandLine& commandLine) {
    const QByteArray text = commandLine.message.toLocal8Bit();
    std::FILE* stream = commandLine.exitCode == 0 ? stdout : stderr;
    std::fputs(text.constData(), stream);
    // The version text ends in a line break and a usage error does not; adding one just where it
    // is lacking ends both lines alike.
    if (!text.endsWith('\n'))
        std::fputc('\n', stream);
    std::fflush(stream);
    return commandLine.exitCode;
}

} // namespace all

#include "common/command_line.h"

#include "common/stereo_snapshot_file.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>

namespace all {

namespace {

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

QString suffixList(const QStringList& suffixes) {
    QStringList parts;
    for (const QString& suffix : suffixes)
        parts << QLatin1Char('.') + suffix;
    return parts.join(QLatin1Char(' '));
}

// Empty when `path` names a file this process can read.
QString unreadableReason(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("no such file");
    if (info.isDir())
        return QStringLiteral("it is a folder");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    return {};
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments, const ViewerCapabilities& capabilities) {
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
        QStringLiteral("Size of the --output picture, of each eye's for .mpo and .jps "
                       "(default %1x%2).")
            .arg(CommandLine::kDefaultSnapshotSize.width())
            .arg(CommandLine::kDefaultSnapshotSize.height()),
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

    if (!parser.parse(arguments))
        return exitWith(programName, parser.errorText() + QStringLiteral(" (see --help)"));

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
        static const QRegularExpression sizePattern(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
        const QRegularExpressionMatch match = sizePattern.match(parser.value(size));
        // Kept within what one OpenGL texture is sure to hold.
        constexpr int kLargestSide = 8192;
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
        const int count = samplesPattern.match(text).hasMatch() ? text.toInt() : 0;
        if (!capabilities.sceneSampleCounts.contains(count))
            return exitWith(programName, QStringLiteral("--samples \"%1\" is not a sample count this program "
                                                        "renders with; it takes %2")
                                             .arg(text, sampleCountNames.join(QStringLiteral(", "))));
        result.sceneSamples = count;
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
        result.fileKind = fileKindOf(files.first(), capabilities);
        if (result.fileKind == CommandLine::FileKind::None)
            return exitWith(programName,
                            QStringLiteral("cannot open \"%1\": not a model (%2) or a photo (%3)")
                                .arg(files.first(), suffixList(capabilities.modelSuffixes),
                                     suffixList(capabilities.photoSuffixes)));
        if (const QString reason = unreadableReason(files.first()); !reason.isEmpty())
            return exitWith(programName, QStringLiteral("cannot read \"%1\": %2").arg(files.first(), reason));
        result.file = info.absoluteFilePath();
    }
    return result;
}

CommandLine::FileKind fileKindOf(const QString& path, const ViewerCapabilities& capabilities) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (capabilities.modelSuffixes.contains(suffix))
        return CommandLine::FileKind::Model;
    if (capabilities.photoSuffixes.contains(suffix))
        return CommandLine::FileKind::Photo;
    return CommandLine::FileKind::None;
}

int printCommandLineMessage(const CommandLine& commandLine) {
    const QByteArray text = commandLine.message.toLocal8Bit();
    std::FILE* stream = commandLine.exitCode == 0 ? stdout : stderr;
    std::fputs(text.constData(), stream);
    if (!text.endsWith('\n'))
        std::fputc('\n', stream);
    std::fflush(stream);
    return commandLine.exitCode;
}

} // namespace all

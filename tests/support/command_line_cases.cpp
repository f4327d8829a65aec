/*
 * Starts a viewer program as a child process and judges it by its exit code, its text and the
 * colours of the picture it writes. The case tables hold placeholders instead of paths, and the
 * fixture writers make the files those placeholders name, so they have to run first. For each
 * case, argumentsWithOutput() fills in the picture's path before withFixtureFolder() resolves the
 * leading "@"; the other way round, "@OUTPUT" would turn into a file named OUTPUT in the fixture
 * folder. The resulting list goes to runProgram(), and its ProgramRun goes to
 * expectCommandLineResult() along with the same case and picture path.
 */
#include "support/command_line_cases.h"

#include "common/stereo_output.h"
#include "common/user_file.h"
#include "support/stereo_output_cases.h"
#include "support/window_capture.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <deque>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace testing_support {

ProgramRun runProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, int timeoutMs, bool echo,
                      const QString& workingDirectory) {
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    ProgramRun result;
    // A program that does not start within 10 seconds gives the untouched defaults: finished
    // false, CrashExit and exit code -1. The callers' check of `finished` therefore covers a
    // missing executable as well as a hang.
    if (!process.waitForStarted(10000))
        return result;
    result.finished = process.waitForFinished(timeoutMs);
    // After a timeout the child is killed and waited for again, so that it is gone before
    // `process` is destroyed and what it had printed can still be collected. `finished` stays
    // false, which is how callers tell this from a normal end.
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    // The exit code means something only with NormalExit, so both are kept and the status is to be
    // checked first.
    result.exitStatus = process.exitStatus();
    result.exitCode = process.exitCode();
    // The two streams are read apart, because a message counts only on the right one: standard
    // output for success, standard error for a failure.
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    if (echo)
        std::cout << result.out.toStdString() << result.err.toStdString() << std::flush;
    return result;
}

// The colon and space belong to the prefix, so with the name "demo" a line "demo2: x" is not
// taken. Only the first line of a message that spans several has the prefix and is counted. The
// lines come back with the prefix still on.
QStringList ownErrorLines(const QString& err, const QString& programName) {
    QStringList lines;
    for (const QString& line : err.split('\n', Qt::SkipEmptyParts))
        if (line.startsWith(programName + QStringLiteral(": ")))
            lines << line;
    return lines;
}

QImage sideBySideTestPhoto(QSize size) {
    QImage photo(size, QImage::Format_RGB32);
    // Halves round down and the right and bottom rectangles take the remainder, so an odd size is
    // covered too. That matters because a new QImage has uninitialised pixels. At 400 x 200 each
    // of the four rectangles measures 200 x 100.
    const int halfWidth = size.width() / 2;
    const int halfHeight = size.height() / 2;
    QPainter painter(&photo);
    painter.fillRect(0, 0, halfWidth, halfHeight, kPhotoLeftTop);
    painter.fillRect(0, halfHeight, halfWidth, size.height() - halfHeight, kPhotoLeftBottom);
    painter.fillRect(halfWidth, 0, size.width() - halfWidth, halfHeight, kPhotoRightTop);
    painter.fillRect(halfWidth, halfHeight, size.width() - halfWidth, size.height() - halfHeight,
                     kPhotoRightBottom);
    // The painter must let go of the image before it is returned; its destructor would run only
    // after the return value is made.
    painter.end();
    return photo;
}

// An existing file is overwritten, a short write counts as a failure, and empty `bytes` succeed
// with 0 == 0, which writeSpecialFiles() uses for its empty files. The folder must exist already.
bool writeFixtureFile(const QString& folder, const QString& name, const QByteArray& bytes) {
    QFile file(folder + QLatin1Char('/') + name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool writeSharedCommandLineFixtures(const QString& folder) {
    if (!sideBySideTestPhoto().save(folder + QStringLiteral("/photo.png")))
        return false;
    // The saved photo is read back so that the truncated file begins as a real PNG and just breaks
    // off: of 3000 bytes, the first 1000 are kept.
    QFile png(folder + QStringLiteral("/photo.png"));
    if (!png.open(QIODevice::ReadOnly))
        return false;
    const QByteArray whole = png.readAll();
    return writeQuadrantFixture(folder) &&
           writeFixtureFile(folder, QStringLiteral("truncated.png"), whole.left(whole.size() / 3)) &&
           writeFixtureFile(folder, QStringLiteral("notes.txt"), "not a model");
}

bool writeHostileSceneFolder(const QString& folder) {
    const QDir scene(folder + QStringLiteral("/scene"));
    // Making scene/fbx also makes scene itself; writeFixtureFile() creates no folders, so this has
    // to come before the loop.
    if (!scene.mkpath(QStringLiteral("fbx")))
        return false;
    const QByteArray garbage(256, '\x5a');
    for (const char* name :
         {"color.vert.spv", "color.frag.spv", "multiview-scene.vert.spv", "multiview-scene.frag.spv",
          "stereoimage.vert.spv", "stereoimage.frag.spv", "billboard.vert.spv", "billboard.frag.spv",
          "terrain.obj", "terrain.png", "cursor_billboard.png", "fbx/showroom2303.fbx"})
        if (!writeFixtureFile(scene.path(), QLatin1String(name), garbage))
            return false;
    return true;
}

std::vector<SpecialFile> specialFiles(const QString& suffix) {
    // Every suffix other than "obj" is treated as a photo. The word ends up in the expected text
    // for the oversized file, such as "MB a model file may have".
    const QString kind = suffix == QLatin1String("obj") ? QStringLiteral("model") : QStringLiteral("photo");
    // The file names must match the ones writeSpecialFiles() creates. They differ from the case
    // names in places: "dev_zero" is zero.obj and "oversized" is huge.obj.
    return {
        {"fifo", QStringLiteral("fifo.") + suffix, QStringLiteral("a pipe, not a regular file")},
        {"dev_zero", QStringLiteral("zero.") + suffix, QStringLiteral("a device, not a regular file")},
        {"folder", QStringLiteral("folder.") + suffix, QStringLiteral("a folder, not a file")},
        {"empty", QStringLiteral("empty.") + suffix, QStringLiteral("an empty file")},
        {"oversized", QStringLiteral("huge.") + suffix, QStringLiteral("MB a %1 file may have").arg(kind)},
    };
}

bool writeSpecialFiles(const QString& folder) {
    for (const auto& [suffix, kind] :
         {std::pair{"obj", all::UserFileKind::Model}, std::pair{"png", all::UserFileKind::Photo}}) {
        const std::string base = (folder + QLatin1Char('/')).toStdString();
        const std::string fifo = base + "fifo." + suffix;
        const std::string zero = base + "zero." + suffix;
        const std::string huge = base + "huge." + suffix;
        // mkfifo, symlink and mkdir all fail when the name is taken, so `folder` must be fresh: a
        // second call on the same one returns false. The FIFO and the link are only created here,
        // never opened, since opening the FIFO for writing would wait for a reader.
        if (::mkfifo(fifo.c_str(), 0600) != 0 || ::symlink("/dev/zero", zero.c_str()) != 0 ||
            !QDir(folder).mkdir(QStringLiteral("folder.") + QLatin1String(suffix)) ||
            !writeFixtureFile(folder, QStringLiteral("empty.") + QLatin1String(suffix), QByteArray()))
            return false;
        // Sparse: one byte past the limit, without a byte of disk.
        const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        // The result is kept until the descriptor is closed, so that a failed ftruncate does not
        // leak it.
        const bool sized = ::ftruncate(fd, off_t(all::userFileLimit(kind) + 1)) == 0;
        ::close(fd);
        if (!sized)
            return false;
    }
    return true;
}

namespace {

// Case names made at run time live as long as the tables that hold them.
const char* keptName(const std::string& name) {
    // A deque leaves its elements where they are when it grows at the end, so pointers handed out
    // earlier stay valid. A vector would move short strings, whose characters lie inside the
    // string object, and leave those pointers dangling. Being static, the names last until the
    // program ends.
    static std::deque<std::string> names;
    return names.emplace_back(name).c_str();
}

} // namespace

// Four of the five special files give two cases and the empty one gives one, so there are nine for
// each suffix. The FIFO for models, for example, becomes "fifo_obj" with just the file and
// "fifo_obj_output" with the snapshot arguments.
std::vector<CommandLineCase> specialFileCommandLineCases() {
    std::vector<CommandLineCase> cases;
    for (const QString& suffix : {QStringLiteral("obj"), QStringLiteral("png")})
        for (const SpecialFile& file : specialFiles(suffix)) {
            const QString argument = QLatin1Char('@') + file.fileName;
            // The parentheses make a std::string first; without them this would add two character
            // pointers, which does not compile.
            const std::string name = file.name + ("_" + suffix.toStdString());
            const QStringList snapshot{argument, "--output", "@OUTPUT", "--size", "320x180"};
            // An empty file is a broken one: its reader refuses it, as --output
            // does any file that does not load.
            if (QLatin1String(file.name) == QLatin1String("empty")) {
                cases.push_back({keptName(name + "_output"), snapshot, 1, file.reason});
                continue;
            }
            cases.push_back({keptName(name), {argument}, 2, file.reason});
            cases.push_back({keptName(name + "_output"), snapshot, 2, file.reason});
        }
    return cases;
}

// The environment is taken by value, so the caller's copy keeps its display. QT_QPA_PLATFORM goes
// as well because it could select a platform that needs no display, such as offscreen, and the
// window cases would then not fail.
QProcessEnvironment withoutDisplay(QProcessEnvironment environment) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    return environment;
}

// The fixture folder must hold fifo.obj from writeSpecialFiles() and a model.obj. The usage error
// and the FIFO expect exit code 2 here too, so they have to be reported ahead of the missing
// display.
std::vector<CommandLineCase> noDisplayCommandLineCasesAnd(const std::vector<CommandLineCase>& own) {
    std::vector<CommandLineCase> cases{
        {"help", {"--help"}, 0, "--stereo-output <MODE>"},
        {"version", {"--version"}, 0, "Halden Demo - v0.0.1 - 0.1.0\n"},
        {"unknown_option", {"--frobnicate"}, 2, "Unknown option 'frobnicate'"},
        {"special_file", {"@fifo.obj"}, 2, "a pipe, not a regular file"},
        {"window", {}, 1, "no display to show the window on"},
        {"window_with_a_model", {"@model.obj"}, 1, "no display to show the window on"},
    };
    cases.insert(cases.end(), own.begin(), own.end());
    return cases;
}

// `fixtureFolder` should be an absolute path: the output path is built from it, and the child
// resolves a relative one against its own working directory, which changes between the runs. A
// failed ASSERT leaves only this function, so the caller carries on.
void expectWorkingDirectorySceneIgnored(const QString& program, const QString& programName,
                                        const QString& fixtureFolder, int timeoutMs, bool echo) {
    QTemporaryDir download;
    ASSERT_TRUE(download.isValid());
    ASSERT_TRUE(writeHostileSceneFolder(download.path()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both runs start without this variable, whatever the test itself was started with, so that
    // the working directory is the only thing that differs besides the output name.
    environment.remove(QStringLiteral("DUOSCOPE_SCENE_DIR"));
    QImage pictures[2];
    const QString folders[2] = {fixtureFolder, download.path()};
    for (int i = 0; i < 2; ++i) {
        // Both pictures go to the fixture folder, numbered 0 for the run there and 1 for the run
        // beside the garbage files.
        const QString output = fixtureFolder + QStringLiteral("/working_directory_%1.png").arg(i);
        const ProgramRun result =
            runProgram(program, {"--stereo-output", "left-eye", "--output", output, "--size", "320x180"},
                       environment, timeoutMs, echo, folders[i]);
        ASSERT_TRUE(result.finished);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_TRUE(ownErrorLines(result.err, programName).isEmpty()) << result.err.toStdString();
        pictures[i] = QImage(output);
        ASSERT_FALSE(pictures[i].isNull());
    }
    EXPECT_LT(changedShare(pictures[0], pictures[1]), 0.01);
    // HasFailure() also reports failures from earlier in the same test, so the picture may be
    // saved although the comparison above passed.
    if (testing::Test::HasFailure())
        saveForInspection(pictures[1], programName + QStringLiteral("_command_line_download.png"));
}

QColor plainAnaglyph(QColor left, QColor right) {
    // The weights add up to 1, so the result stays within 0 to 255, and adding 0.5 rounds it. Red
    // on the left with blue on the right gives 0.7 * 255 = 178.5, so (255, 0, 179); green with
    // white gives (0, 255, 255).
    const double blue = 0.15 * right.red() + 0.15 * right.green() + 0.7 * right.blue();
    return QColor(left.red(), left.green(), int(blue + 0.5));
}

QStringList withFixtureFolder(const QStringList& arguments, const QString& folder) {
    QStringList resolved;
    // Only a leading "@" is replaced. A lone "@" becomes the folder with a slash after it, which
    // the case "folder_as_file" relies on.
    for (const QString& argument : arguments)
        resolved << (argument.startsWith('@') ? folder + QLatin1Char('/') + argument.mid(1) : argument);
    return resolved;
}

std::vector<CommandLineCase> sharedCommandLineCases() {
    const QStringList snapshot{"--output", "@OUTPUT", "--size", "320x180"};
    // The eyes of the test photo in one full picture.
    const std::vector<ColorProbe> leftEye{{0.5, 0.25, kPhotoLeftTop}, {0.5, 0.75, kPhotoLeftBottom}};
    // The probes sit in the middle of each colour: at 180 rows they fall on rows 45 and 135, far
    // from the change at row 90, where scaling may blend the two.
    const std::vector<ColorProbe> rightEye{{0.5, 0.25, kPhotoRightTop}, {0.5, 0.75, kPhotoRightBottom}};
    const auto photoIn = [&](const char* output) {
        return QStringList{"@photo.png", "--stereo-output", output} + snapshot;
    };
    // An empty message is contained in any text, so those rows check only the exit code, the
    // absence of our own error lines and the picture. Among the failing rows, the broken photo and
    // the unwritable picture expect 1 and the others 2.
    std::vector<CommandLineCase> cases{
        {"help", {"--help"}, 0, "--stereo-output <MODE>"},
        {"version", {"--version"}, 0, "Halden Demo - v0.0.1 - 0.1.0\n"},
        {"unknown_option", {"--frobnicate"}, 2, "Unknown option 'frobnicate'"},
        {"missing_file", {"@missing.obj"}, 2, "no such file"},
        {"folder_as_file", {"@"}, 2, "cannot open"},
        {"not_a_model", {"@notes.txt"}, 2, "not a model"},
        {"two_files", {"@model.obj", "@photo.png"}, 2, "one file at a time"},
        {"unknown_stereo_output", {"--stereo-output", "sideways"}, 2, "unknown stereo output \"sideways\""},
        {"size_without_output", {"--size", "320x180"}, 2, "give --output as well"},
        {"bad_size", {"--output", "@OUTPUT", "--size", "0x180"}, 2, "--size \"0x180\""},
        {"output_not_png", {"--output", "@picture.bmp"}, 2, "does not end in .png"},
        {"no_frames", {"--frames", "0", "--stats"}, 2, "--frames \"0\" is not a number of frames"},
        {"frames_not_a_number", {"--frames", "-3"}, 2, "--frames \"-3\""},
        {"too_many_frames", {"--frames", "9999999999"}, 2, "--frames \"9999999999\""},
        {"bad_stats_every", {"--frames", "3", "--stats-every", "x"}, 2, "--stats-every \"x\""},
        {"frames_with_output", {"--frames", "3", "--output", "@OUTPUT"}, 2, "does not go with"},
        {"truncated_photo", QStringList{"@truncated.png"} + snapshot, 1, "Could not open the photo"},
        {"unwritable_output",
         {"@model.obj", "--output", "@no/such/folder/x.png", "--size", "320x180"},
         1,
         "cannot write"},
        {"model", QStringList{"@model.obj"} + snapshot, 0, ""},
        {"photo_side_by_side",
         photoIn("side-by-side"),
         0,
         "",
         {{0.25, 0.25, kPhotoLeftTop},
          {0.25, 0.75, kPhotoLeftBottom},
          {0.75, 0.25, kPhotoRightTop},
          {0.75, 0.75, kPhotoRightBottom}}},
        {"photo_left_eye", photoIn("left-eye"), 0, "", leftEye},
        {"photo_right_eye", photoIn("right-eye"), 0, "", rightEye},
        {"photo_anaglyph",
         photoIn("anaglyph"),
         0,
         "",
         {{0.5, 0.25, plainAnaglyph(kPhotoLeftTop, kPhotoRightTop)},
          {0.5, 0.75, plainAnaglyph(kPhotoLeftBottom, kPhotoRightBottom)}}},
    };
    const std::vector<CommandLineCase> later = laterStereoOutputCases(snapshot);
    cases.insert(cases.end(), later.begin(), later.end());
    const std::vector<CommandLineCase> added = newStereoOutputCases(snapshot);
    cases.insert(cases.end(), added.begin(), added.end());
    return cases;
}

// Names should differ across the joined table, because the picture saved after a failure is named
// after its case.
std::vector<CommandLineCase> sharedCommandLineCasesAnd(const std::vector<CommandLineCase>& own) {
    std::vector<CommandLineCase> cases = sharedCommandLineCases();
    cases.insert(cases.end(), own.begin(), own.end());
    return cases;
}

double shareOfPixels(const QImage& picture, const std::function<bool(QColor)>& isModel) {
    // Without this an unreadable picture would divide zero by zero.
    if (picture.isNull())
        return 0.0;
    qint64 count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += isModel(picture.pixelColor(x, y)) ? 1 : 0;
    return double(count) / (double(picture.width()) * double(picture.height()));
}

void expectFramedModel(const QImage& picture, const std::function<bool(QColor)>& isModel) {
    ASSERT_FALSE(picture.isNull());
    // At 320 x 180, which is 57600 pixels, the bounds ask for more than 5760 and fewer than 40320
    // model pixels.
    const double covered = shareOfPixels(picture, isModel);
    EXPECT_GT(covered, 0.1);
    EXPECT_LT(covered, 0.7) << "the whole model is in the view";
    EXPECT_TRUE(isModel(picture.pixelColor(picture.width() / 2, picture.height() / 2)))
        << "the model's centre is in the middle of the view";
}

namespace {

// The expected colour comes from duboisAnaglyph() itself, so the case checks that the program's
// picture agrees with that function, not that its coefficients are right.
QColor duboisColor(QColor left, QColor right) {
    const auto [r, g, b] =
        duboisAnaglyph({left.red(), left.green(), left.blue()}, {right.red(), right.green(), right.blue()});
    return QColor(r, g, b);
}

// The share of the picture's height at the middle of row `row` of 180.
constexpr double row(int row) {
    // Aiming at the middle of the row keeps rounding from reaching the row above: row 44 gives
    // 44.5 / 180, and times 180, cut to an integer, that is 44 again. It holds only for pictures
    // 180 rows high.
    return (row + 0.5) / 180.0;
}

} // namespace

std::vector<CommandLineCase> laterStereoOutputCases(const QStringList& snapshot) {
    const QStringList photo{"@photo.png", "--stereo-output"};
    // In the top-bottom picture each eye has 90 rows, so its colours change at rows 45 and 135 and
    // the probes fall midway between. The interleaved probes use the neighbours 44 and 45, then
    // 134 and 135, so that a pattern shifted by one row swaps the eyes and fails.
    return {
        CommandLineCase{"photo_anaglyph_dubois",
                        photo + QStringList{"anaglyph-dubois"} + snapshot,
                        0,
                        "",
                        {{0.5, 0.25, duboisColor(kPhotoLeftTop, kPhotoRightTop)},
                         {0.5, 0.75, duboisColor(kPhotoLeftBottom, kPhotoRightBottom)}}},
        // Each eye squeezed into its half, the left eye on top.
        CommandLineCase{"photo_top_bottom",
                        photo + QStringList{"top-bottom"} + snapshot,
                        0,
                        "",
                        {{0.5, 0.125, kPhotoLeftTop},
                         {0.5, 0.375, kPhotoLeftBottom},
                         {0.5, 0.625, kPhotoRightTop},
                         {0.5, 0.875, kPhotoRightBottom}}},
        // A picture has no place on the screen: its rows count from its top
        // row, the even ones showing the left eye.
        CommandLineCase{"photo_row_interleaved",
                        photo + QStringList{"row-interleaved"} + snapshot,
                        0,
                        "",
                        {{0.5, row(0), kPhotoLeftTop},
                         {0.5, row(44), kPhotoLeftTop},
                         {0.5, row(45), kPhotoRightTop},
                         {0.5, row(134), kPhotoLeftBottom},
                         {0.5, row(135), kPhotoRightBottom},
                         {0.5, row(179), kPhotoRightBottom}}},
    };
}

// `output` must be the path given to argumentsWithOutput(), and no file may be there before the
// run: a leftover would fail a case that expects no picture, or stand in for one the program did
// not write.
void expectCommandLineResult(const CommandLineCase& c, const ProgramRun& result, const QString& programName,
                             const QString& output, QSize pictureSize) {
    ASSERT_TRUE(result.finished) << "the program did not end";
    ASSERT_EQ(result.exitStatus, QProcess::NormalExit) << result.err.toStdString();
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err.toStdString();
    if (c.exitCode == 0) {
        EXPECT_TRUE(result.out.contains(c.message)) << result.out.toStdString();
        EXPECT_TRUE(ownErrorLines(result.err, programName).isEmpty()) << result.err.toStdString();
    } else {
        const QStringList lines = ownErrorLines(result.err, programName);
        ASSERT_EQ(lines.size(), 1) << "one line of our own on standard error:\n" << result.err.toStdString();
        EXPECT_TRUE(lines.first().contains(c.message)) << lines.first().toStdString();
    }
    // The option is looked for as an argument of its own; a case that spelled it "--output=path"
    // would skip all the picture checks.
    if (!c.arguments.contains(QStringLiteral("--output")))
        return;
    if (c.exitCode != 0) {
        EXPECT_FALSE(QFile::exists(output)) << "no picture after a failure";
        return;
    }
    const QImage picture(output);
    ASSERT_FALSE(picture.isNull()) << "no PNG at " << output.toStdString();
    EXPECT_EQ(picture.size(), pictureSize);
    for (const ColorProbe& probe : c.probes) {
        // The product is cut to a whole pixel, so shares must stay below 1: 0.5 of 320 is column
        // 160, but 1.0 would be column 320, just outside.
        const QPoint at(int(probe.x * picture.width()), int(probe.y * picture.height()));
        const QColor actual = picture.pixelColor(at);
        EXPECT_TRUE(colorNear(actual, probe.expected, 12))
            << "at (" << at.x() << ", " << at.y() << "): " << actual.name().toStdString() << ", expected "
            << probe.expected.name().toStdString();
    }
    if (testing::Test::HasFailure())
        saveForInspection(picture, QStringLiteral("%1_command_line_%2.png").arg(programName, c.name));
}

QStringList argumentsWithOutput(const CommandLineCase& c, const QString& output) {
    // The replacement works on a copy, so the table's case can be used again, and it finds
    // "@OUTPUT" anywhere within an argument.
    QStringList arguments = c.arguments;
    for (QString& argument : arguments)
        argument.replace("@OUTPUT", output);
    return arguments;
}

} // namespace testing_support

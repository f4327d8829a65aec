// The command line of the real Duoscope_Vulkan executable, started as a user
// starts it: one table of argument lists with the exit code, the messages and,
// for --output, the colours expected where each eye lands in the picture.
// The program's own output is passed on, so that a validation message in it
// fails the test.
#include "mpo_builder.h"
#include "support/command_line_cases.h"
#include "support/stereo_output_cases.h"
#include "support/window_capture.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QVector3D>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using namespace testing_support;

constexpr int kProgramTimeoutMs = 240000;
constexpr char kProgramName[] = "Duoscope_Vulkan";
const QSize kPictureSize(320, 180);

// The MPO's two images, one flat colour each.
const QColor kMpoLeft(230, 40, 40);
const QColor kMpoRight(40, 40, 230);

class VulkanCommandLineTest : public testing::TestWithParam<CommandLineCase> {
public:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
        const QString dir = s_dir->path();

        ASSERT_TRUE(writeSharedCommandLineFixtures(dir));
        ASSERT_TRUE(writeSpecialFiles(dir));

        const QByteArray left = mpo_testing::solidJpeg(kMpoLeft, QSize(160, 120));
        const QByteArray right = mpo_testing::solidJpeg(kMpoRight, QSize(160, 120));
        ASSERT_FALSE(left.isEmpty());
        writeFile("camera.mpo", mpo_testing::buildMpo(left, right));
        writeFile("bad_offset.mpo", mpo_testing::buildMpo(left, right, {.secondOffsetShift = 1 << 20}));

        // A square facing the camera's start view, and a file of bytes that
        // hold no triangle.
        writeSquare("model.obj", QVector3D(0, 0, 0), 1.0f);
        QByteArray noise(512, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 151 + 7) & 0xff);
        writeFile("broken.obj", noise);
        writeFile("model.fbx", "Kaydara FBX Binary");
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    static QString path(const QString& name) { return s_dir->path() + "/" + name; }

    static ProgramRun run(const QStringList& arguments, int timeoutMs = kProgramTimeoutMs,
                          const std::function<QProcessEnvironment(QProcessEnvironment)>& adapt = {}) {
        // Every --stereo-output below must win over the variable.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DUOSCOPE_STEREO_OUTPUT", "right-eye");
        if (adapt)
            environment = adapt(environment);
        return runProgram(QStringLiteral(DUOSCOPE_VULKAN_PROGRAM),
                          withFixtureFolder(arguments, s_dir->path()), environment, timeoutMs, /*echo=*/true);
    }

    // A magenta square of side 2 * `scale` facing -Z, as the start view looks
    // at it, written as `groups` objects side by side when more than one.
    static void writeSquare(const QString& name, QVector3D centre, float scale, int groups = 1) {
        writeFile("magenta.mtl", "newmtl Magenta\nKd 1 0 1\n");
        QByteArray text = "mtllib magenta.mtl\nusemtl Magenta\n";
        for (int g = 0; g < groups; ++g) {
            const float width = 2.0f * scale / float(groups);
            const float x0 = centre.x() - scale + float(g) * width;
            text += "o Part" + QByteArray::number(g) + "\n";
            for (auto [x, y] : {std::pair{0, -1}, std::pair{1, -1}, std::pair{1, 1}, std::pair{0, 1}}) {
                text += "v " + QByteArray::number(x0 + float(x) * width) + " " +
                        QByteArray::number(centre.y() + float(y) * scale) + " " +
                        QByteArray::number(centre.z()) + "\n";
            }
            const auto corner = [&](int i) { return QByteArray::number(4 * g + i); };
            text += "f " + corner(1) + " " + corner(3) + " " + corner(2) + "\n";
            text += "f " + corner(1) + " " + corner(4) + " " + corner(3) + "\n";
        }
        writeFile(name, text);
    }

    static void writeFile(const QString& name, const QByteArray& bytes) {
        ASSERT_TRUE(writeFixtureFile(s_dir->path(), name, bytes)) << name.toStdString();
    }

private:
    static std::unique_ptr<QTemporaryDir> s_dir;
};
std::unique_ptr<QTemporaryDir> VulkanCommandLineTest::s_dir;

TEST_P(VulkanCommandLineTest, ExitsAsTheTableSays) {
    const CommandLineCase& c = GetParam();
    const QString output = path(QStringLiteral("%1.png").arg(c.name));
    expectCommandLineResult(c, run(argumentsWithOutput(c, output)), kProgramName, output, kPictureSize);
}

// The lit magenta model against the grey sky behind it.
bool isModel(QColor c) {
    return c.red() > c.green() + 60 && c.blue() > c.green() + 60;
}

// A model of any size, anywhere, is framed: it fills a good part of the
// picture, its centre in the middle, and nothing of it is cut away by the
// near plane (a cut would leave a share far below the one a square seen whole
// covers). A file of several objects shows all of them.
TEST_F(VulkanCommandLineTest, ModelsOfAnyScaleAreFramedAndLit) {
    writeSquare("big.obj", QVector3D(-2000, 300, 800), 500.0f);
    writeSquare("tiny.obj", QVector3D(0.3f, -0.2f, 0.1f), 0.005f);
    writeSquare("parts.obj", QVector3D(40, 0, 0), 3.0f, 12);
    for (const char* name : {"big", "tiny", "parts"}) {
        SCOPED_TRACE(name);
        const QString output = path(QStringLiteral("framed_%1.png").arg(name));
        const ProgramRun result = run({path(QStringLiteral("%1.obj").arg(name)), "--stereo-output",
                                       "left-eye", "--output", output, "--size", "320x180"});
        ASSERT_TRUE(result.finished);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        const QImage picture(output);
        expectFramedModel(picture, isModel);
        if (HasFailure())
            testing_support::saveForInspection(picture,
                                               QStringLiteral("vulkan_command_line_framed_%1.png").arg(name));
    }
}

// The cases both programs share, and what only this one reads or refuses.
std::vector<CommandLineCase> vulkanCases() {
    const QStringList snapshot{"--output", "@OUTPUT", "--size", "320x180"};
    return sharedCommandLineCasesAnd({
        // Every format of the model importer is a model here; a file that
        // only claims to be one is refused with the importer's reason.
        {"broken_fbx", QStringList{"@model.fbx"} + snapshot, 1, "Could not load the model"},
        {"broken_model", QStringList{"@broken.obj"} + snapshot, 1, "Could not load the model"},
        {"mpo_with_a_bad_offset", QStringList{"@bad_offset.mpo"} + snapshot, 1, "Could not open the photo"},
        {"mpo_side_by_side",
         QStringList{"@camera.mpo", "--stereo-output", "side-by-side"} + snapshot,
         0,
         "",
         {{0.25, 0.5, kMpoLeft}, {0.75, 0.5, kMpoRight}}},
    });
}

// --output by extension: the eyes of a stereo file are those of the side-by-side picture.
TEST_F(VulkanCommandLineTest, StereoFilesHoldTheEyesOfTheSideBySidePicture) {
    expectStereoFilesHoldTheComposedEyes([](const QStringList& arguments) { return run(arguments); },
                                         QFileInfo(path("quadrants.png")).path(), kProgramName);
}

INSTANTIATE_TEST_SUITE_P(Vulkan, VulkanCommandLineTest, testing::ValuesIn(vulkanCases()),
                         [](const testing::TestParamInfo<CommandLineCase>& info) {
                             return std::string(info.param.name);
                         });

// A "scene" folder in the working directory, as an unpacked download brings
// one, is never read: the program draws its own scene from beside itself, the
// same picture as when started anywhere else.
TEST_F(VulkanCommandLineTest, ASceneFolderInTheWorkingDirectoryIsNotRead) {
    expectWorkingDirectorySceneIgnored(QStringLiteral(DUOSCOPE_VULKAN_PROGRAM), kProgramName, path(QString()),
                                       kProgramTimeoutMs,
                                       /*echo=*/true);
}

// Files that are no regular file of a readable size, named on the command
// line: refused while the command line is read, never a hang or a read
// without end, well within the time a user waits.
constexpr int kSpecialFileTimeoutMs = 20000;

class VulkanSpecialFileTest : public VulkanCommandLineTest {};

TEST_P(VulkanSpecialFileTest, IsRefusedAtOnce) {
    const CommandLineCase& c = GetParam();
    const QString output = path(QStringLiteral("%1.png").arg(c.name));
    expectCommandLineResult(c, run(argumentsWithOutput(c, output), kSpecialFileTimeoutMs), kProgramName,
                            output, kPictureSize);
}

INSTANTIATE_TEST_SUITE_P(Vulkan, VulkanSpecialFileTest, testing::ValuesIn(specialFileCommandLineCases()),
                         [](const testing::TestParamInfo<CommandLineCase>& info) {
                             return std::string(info.param.name);
                         });

// Without a display (DISPLAY unset, as over ssh): help, version and usage
// errors as with one, and no abort from the window system.
class VulkanNoDisplayTest : public VulkanCommandLineTest {};

TEST_P(VulkanNoDisplayTest, AnswersWithoutAbort) {
    const CommandLineCase& c = GetParam();
    const QString output = path(QStringLiteral("no_display_%1.png").arg(c.name));
    expectCommandLineResult(c, run(argumentsWithOutput(c, output), kSpecialFileTimeoutMs * 3, withoutDisplay),
                            kProgramName, output, kPictureSize);
}

std::vector<CommandLineCase> vulkanNoDisplayCases() {
    return noDisplayCommandLineCasesAnd(
        {// Offscreen under Qt's offscreen platform: the picture needs no display.
         CommandLineCase{
             "output",
             {"@photo.png", "--stereo-output", "side-by-side", "--output", "@OUTPUT", "--size", "320x180"},
             0,
             "",
             {{0.25, 0.25, kPhotoLeftTop}, {0.75, 0.75, kPhotoRightBottom}}}});
}

INSTANTIATE_TEST_SUITE_P(Vulkan, VulkanNoDisplayTest, testing::ValuesIn(vulkanNoDisplayCases()),
                         [](const testing::TestParamInfo<CommandLineCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

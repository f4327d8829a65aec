// The command line of the real Duoscope_Vulkan executable, started as a user
// starts it: one table of argument lists with the exit code, the messages and,
// for --output, the colours expected where each eye lands in the picture.
// The program's own output is passed on, so that a validation message in it
// fails the test.
#include "mpo_builder.h"
#include "support/command_line_cases.h"
#include "support/window_capture.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QVector3D>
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

        ASSERT_TRUE(sideBySideTestPhoto().save(dir + "/photo.png"));

        QFile png(dir + "/photo.png");
        ASSERT_TRUE(png.open(QIODevice::ReadOnly));
        const QByteArray whole = png.readAll();
        writeFile("truncated.png", whole.left(whole.size() / 3));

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
        writeFile("notes.txt", "not a model");
        writeFile("model.fbx", "Kaydara FBX Binary");
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    static QString path(const QString& name) { return s_dir->path() + "/" + name; }

    static ProgramRun run(const QStringList& arguments) {
        QStringList resolved;
        for (const QString& argument : arguments)
            resolved << (argument.startsWith('@') ? path(argument.mid(1)) : argument);
        // Every --stereo-output below must win over the variable.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DUOSCOPE_STEREO_OUTPUT", "right-eye");
        // Validation messages of the program's Vulkan layer reach the test's output.
        return runProgram(QStringLiteral(DUOSCOPE_VULKAN_PROGRAM), resolved, environment, kProgramTimeoutMs,
                          /*echo=*/true);
    }

    // A square of side 2 * `scale` facing -Z, as the start view looks at it,
    // written as `groups` objects side by side when more than one.
    static void writeSquare(const QString& name, QVector3D centre, float scale, int groups = 1) {
        QByteArray text;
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
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private:
    static std::unique_ptr<QTemporaryDir> s_dir;
};
std::unique_ptr<QTemporaryDir> VulkanCommandLineTest::s_dir;

TEST_P(VulkanCommandLineTest, ExitsAsTheTableSays) {
    const CommandLineCase& c = GetParam();
    const QString output = path(QStringLiteral("%1.png").arg(c.name));
    QStringList arguments = c.arguments;
    for (QString& argument : arguments)
        argument.replace("@OUTPUT", output);
    expectCommandLineResult(c, run(arguments), kProgramName, output, kPictureSize);
}

// The lit model against the engine's dark grey background.
bool isModel(QColor c) {
    return c.red() + c.green() + c.blue() > 3 * 90;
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
        ASSERT_FALSE(picture.isNull());
        int covered = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                covered += isModel(picture.pixelColor(x, y)) ? 1 : 0;
        const double pixels = picture.width() * picture.height();
        EXPECT_GT(covered / pixels, 0.1);
        EXPECT_LT(covered / pixels, 0.7) << "the whole square is in the view";
        EXPECT_TRUE(isModel(picture.pixelColor(160, 90)))
            << "the model's centre is in the middle of the view";
        if (HasFailure())
            testing_support::saveForInspection(picture,
                                               QStringLiteral("vulkan_command_line_framed_%1.png").arg(name));
    }
}

const QStringList kSnapshot{"--output", "@OUTPUT", "--size", "320x180"};

// The eyes of the test photo in one full picture.
const std::vector<ColorProbe> kLeftEyeProbes{{0.5, 0.25, kPhotoLeftTop}, {0.5, 0.75, kPhotoLeftBottom}};
const std::vector<ColorProbe> kRightEyeProbes{{0.5, 0.25, kPhotoRightTop}, {0.5, 0.75, kPhotoRightBottom}};

INSTANTIATE_TEST_SUITE_P(
    Vulkan, VulkanCommandLineTest,
    testing::Values(CommandLineCase{"help", {"--help"}, 0, "--stereo-output <MODE>"},
                    CommandLineCase{"version", {"--version"}, 0, "Halden Demo - v0.0.1 - 0.1.0\n"},
                    CommandLineCase{"unknown_option", {"--frobnicate"}, 2, "Unknown option 'frobnicate'"},
                    CommandLineCase{"missing_file", {"@missing.obj"}, 2, "no such file"},
                    CommandLineCase{"not_a_model", {"@notes.txt"}, 2, "not a model"},
                    CommandLineCase{
                        "model_this_program_cannot_read", {"@model.fbx"}, 2, "not a model (.obj)"},
                    CommandLineCase{"unknown_stereo_output",
                                    {"--stereo-output", "sideways"},
                                    2,
                                    "unknown stereo output \"sideways\""},
                    CommandLineCase{"broken_model", QStringList{"@broken.obj"} + kSnapshot, 1,
                                    "Could not load the model"},
                    CommandLineCase{"truncated_photo", QStringList{"@truncated.png"} + kSnapshot, 1,
                                    "Could not open the photo"},
                    CommandLineCase{"mpo_with_a_bad_offset", QStringList{"@bad_offset.mpo"} + kSnapshot, 1,
                                    "Could not open the photo"},
                    CommandLineCase{"unwritable_output",
                                    {"@model.obj", "--output", "@no/such/folder/x.png", "--size", "320x180"},
                                    1,
                                    "cannot write"},
                    CommandLineCase{"model", QStringList{"@model.obj"} + kSnapshot, 0, ""},
                    CommandLineCase{"photo_side_by_side",
                                    QStringList{"@photo.png", "--stereo-output", "side-by-side"} + kSnapshot,
                                    0,
                                    "",
                                    {{0.25, 0.25, kPhotoLeftTop},
                                     {0.25, 0.75, kPhotoLeftBottom},
                                     {0.75, 0.25, kPhotoRightTop},
                                     {0.75, 0.75, kPhotoRightBottom}}},
                    CommandLineCase{"photo_left_eye",
                                    QStringList{"@photo.png", "--stereo-output", "left-eye"} + kSnapshot, 0,
                                    "", kLeftEyeProbes},
                    CommandLineCase{"photo_right_eye",
                                    QStringList{"@photo.png", "--stereo-output", "right-eye"} + kSnapshot, 0,
                                    "", kRightEyeProbes},
                    CommandLineCase{"photo_anaglyph",
                                    QStringList{"@photo.png", "--stereo-output", "anaglyph"} + kSnapshot,
                                    0,
                                    "",
                                    {{0.5, 0.25, plainAnaglyph(kPhotoLeftTop, kPhotoRightTop)},
                                     {0.5, 0.75, plainAnaglyph(kPhotoLeftBottom, kPhotoRightBottom)}}},
                    CommandLineCase{"mpo_side_by_side",
                                    QStringList{"@camera.mpo", "--stereo-output", "side-by-side"} + kSnapshot,
                                    0,
                                    "",
                                    {{0.25, 0.5, kMpoLeft}, {0.75, 0.5, kMpoRight}}}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(VulkanLaterOutputs, VulkanCommandLineTest,
                         testing::ValuesIn(laterStereoOutputCases(kSnapshot)),
                         [](const testing::TestParamInfo<CommandLineCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

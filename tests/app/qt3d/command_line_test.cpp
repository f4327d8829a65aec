// The command line of the real Duoscope_Qt3D executable, started as a user
// starts it: one table of argument lists with the exit code, the messages and,
// for --output, the colours expected where each eye lands in the picture.
#include "support/command_line_cases.h"
#include "support/window_capture.h"
#include "test_models.h"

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
constexpr char kProgramName[] = "Duoscope_Qt3D";

class CommandLineTest : public testing::TestWithParam<CommandLineCase> {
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

        qt3d_testing::writeSquaresObj(dir + "/model.obj", {{"Square", {0, 0, 0}}});
        // 1000 units and a hundredth of a unit across, both away from the
        // origin, in a magenta that the sky behind them does not have.
        writeMagentaSquare("big.obj", QVector3D(-2000, 300, 800), 500.0f);
        writeMagentaSquare("tiny.obj", QVector3D(0.3f, -0.2f, 0.1f), 0.005f);
        writeFile("magenta.mtl", "newmtl Magenta\nKa 0 0 0\nKd 1 0 1\nKs 0 0 0\n");
        // A GLB whose JSON chunk claims more bytes than the file has.
        QByteArray glb("glTF");
        for (quint32 word : {2u, 28u, 4096u, 0x4E4F534Au})
            glb.append(reinterpret_cast<const char*>(&word), 4);
        glb.append("{}  ");
        writeFile("broken.glb", glb);
        writeFile("broken.fbx", QByteArray("Kaydara FBX Binary  \0\x1a\0", 23) + QByteArray(40, '\xff'));
        writeFile("notes.txt", "not a model");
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
        return runProgram(QStringLiteral(DUOSCOPE_QT3D_PROGRAM), resolved, environment, kProgramTimeoutMs,
                          /*echo=*/false);
    }

private:
    // A square of side 2 * `scale` facing -Z, as the bundled view looks at it.
    static void writeMagentaSquare(const QString& name, QVector3D centre, float scale) {
        QByteArray text = "mtllib magenta.mtl\no Square\n";
        for (auto [x, y] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{1, 1}, std::pair{-1, 1}}) {
            const QVector3D p = centre + scale * QVector3D(float(x), float(y), 0);
            text += "v " + QByteArray::number(p.x()) + " " + QByteArray::number(p.y()) + " " +
                    QByteArray::number(p.z()) + "\n";
        }
        text += "vn 0 0 -1\nusemtl Magenta\nf 1//1 3//1 2//1\nf 1//1 4//1 3//1\n";
        writeFile(name, text);
    }

    static void writeFile(const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
};
std::unique_ptr<QTemporaryDir> CommandLineTest::s_dir;

TEST_P(CommandLineTest, ExitsAsTheTableSays) {
    const CommandLineCase& c = GetParam();
    const QString output = path(QStringLiteral("%1.png").arg(c.name));
    QStringList arguments = c.arguments;
    for (QString& argument : arguments)
        argument.replace("@OUTPUT", output);
    expectCommandLineResult(c, run(arguments), kProgramName, output, QSize(320, 180));
}

// A model of any size is framed: it fills a good part of the picture, and
// nothing of it is cut away by the near plane (a cut would leave a share far
// below the one a square seen whole covers). Its own material shows only with
// the light that comes with it; unlit it stays black. Behind it, the sky of
// the bundled showroom stays.
bool isMagenta(QColor c) {
    return c.red() > 60 && c.blue() > 60 && c.red() > 2 * c.green() + 20 && c.blue() > 2 * c.green() + 20;
}

TEST_F(CommandLineTest, ModelsOfAnyScaleFillTheViewAndAreLit) {
    for (const char* name : {"big", "tiny"}) {
        SCOPED_TRACE(name);
        const QString output = path(QStringLiteral("framed_%1.png").arg(name));
        const ProgramRun result = run({path(QStringLiteral("%1.obj").arg(name)), "--stereo-output",
                                       "left-eye", "--output", output, "--size", "320x180"});
        ASSERT_TRUE(result.finished);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        const QImage picture(output);
        ASSERT_FALSE(picture.isNull());
        int covered = 0;
        int dark = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                covered += isMagenta(c) ? 1 : 0;
                dark += c.red() + c.green() + c.blue() < 30 ? 1 : 0;
            }
        const double pixels = picture.width() * picture.height();
        EXPECT_GT(covered / pixels, 0.1);
        EXPECT_LT(covered / pixels, 0.7) << "the whole square is in the view";
        EXPECT_TRUE(isMagenta(picture.pixelColor(160, 90)))
            << "the model's centre is in the middle of the view";
        EXPECT_LT(dark / pixels, 0.2) << "the showroom's sky, not black, around the model";
        if (HasFailure())
            testing_support::saveForInspection(picture,
                                               QStringLiteral("command_line_framed_%1.png").arg(name));
    }
}

const QStringList kSnapshot{"--output", "@OUTPUT", "--size", "320x180"};

// The eyes of the test photo in one full picture, and squeezed side by side.
const std::vector<ColorProbe> kLeftEyeProbes{{0.5, 0.25, kPhotoLeftTop}, {0.5, 0.75, kPhotoLeftBottom}};
const std::vector<ColorProbe> kRightEyeProbes{{0.5, 0.25, kPhotoRightTop}, {0.5, 0.75, kPhotoRightBottom}};

INSTANTIATE_TEST_SUITE_P(
    Qt3D, CommandLineTest,
    testing::Values(
        CommandLineCase{"help", {"--help"}, 0, "--stereo-output <MODE>"},
        CommandLineCase{"version", {"--version"}, 0, "Halden Demo - v0.0.1 - 0.1.0\n"},
        CommandLineCase{"unknown_option", {"--frobnicate"}, 2, "Unknown option 'frobnicate'"},
        CommandLineCase{"missing_file", {"@missing.obj"}, 2, "no such file"},
        CommandLineCase{"folder_as_file", {"@"}, 2, "cannot open"},
        CommandLineCase{"not_a_model", {"@notes.txt"}, 2, "not a model"},
        CommandLineCase{"two_files", {"@model.obj", "@photo.png"}, 2, "one file at a time"},
        CommandLineCase{"unknown_stereo_output",
                        {"--stereo-output", "sideways"},
                        2,
                        "unknown stereo output \"sideways\""},
        CommandLineCase{"size_without_output", {"--size", "320x180"}, 2, "give --output as well"},
        CommandLineCase{"bad_size", {"--output", "@OUTPUT", "--size", "0x180"}, 2, "--size \"0x180\""},
        CommandLineCase{"output_not_png", {"--output", "@picture.bmp"}, 2, "does not end in .png"},
        CommandLineCase{"broken_glb", QStringList{"@broken.glb"} + kSnapshot, 1, "Could not load the model"},
        CommandLineCase{"broken_fbx", QStringList{"@broken.fbx"} + kSnapshot, 1, "Could not load the model"},
        CommandLineCase{"truncated_photo", QStringList{"@truncated.png"} + kSnapshot, 1,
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
                        QStringList{"@photo.png", "--stereo-output", "left-eye"} + kSnapshot, 0, "",
                        kLeftEyeProbes},
        CommandLineCase{"photo_right_eye",
                        QStringList{"@photo.png", "--stereo-output", "right-eye"} + kSnapshot, 0, "",
                        kRightEyeProbes},
        CommandLineCase{"photo_anaglyph",
                        QStringList{"@photo.png", "--stereo-output", "anaglyph"} + kSnapshot,
                        0,
                        "",
                        {{0.5, 0.25, plainAnaglyph(kPhotoLeftTop, kPhotoRightTop)},
                         {0.5, 0.75, plainAnaglyph(kPhotoLeftBottom, kPhotoRightBottom)}}}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Qt3DLaterOutputs, CommandLineTest,
                         testing::ValuesIn(laterStereoOutputCases(kSnapshot)),
                         [](const testing::TestParamInfo<CommandLineCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

// The command line of the real Duoscope_Qt3D executable, started as a user
// starts it: one table of argument lists with the exit code, the messages and,
// for --output, the colours expected where each eye lands in the picture.
#include "support/command_line_cases.h"
#include "support/stereo_output_cases.h"
#include "support/window_capture.h"
#include "test_models.h"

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
constexpr char kProgramName[] = "Duoscope_Qt3D";
const QSize kPictureSize(320, 180);

class CommandLineTest : public testing::TestWithParam<CommandLineCase> {
public:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
        const QString dir = s_dir->path();

        ASSERT_TRUE(writeSharedCommandLineFixtures(dir));
        ASSERT_TRUE(writeSpecialFiles(dir));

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
        // One that crashes assimp's FBX reader.
        QFile crashing(QStringLiteral(DUOSCOPE_ASSIMP_FAULTS_DIR "/fbx_layer_of_no_texture.fbx"));
        ASSERT_TRUE(crashing.open(QIODevice::ReadOnly));
        writeFile("crashing.fbx", crashing.readAll());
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
        return runProgram(QStringLiteral(DUOSCOPE_QT3D_PROGRAM), withFixtureFolder(arguments, s_dir->path()),
                          environment, timeoutMs, /*echo=*/false);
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
        ASSERT_TRUE(writeFixtureFile(s_dir->path(), name, bytes)) << name.toStdString();
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
};
std::unique_ptr<QTemporaryDir> CommandLineTest::s_dir;

TEST_P(CommandLineTest, ExitsAsTheTableSays) {
    const CommandLineCase& c = GetParam();
    const QString output = path(QStringLiteral("%1.png").arg(c.name));
    expectCommandLineResult(c, run(argumentsWithOutput(c, output)), kProgramName, output, QSize(320, 180));
}

// A model of any size is framed: it fills a good part of the picture, and
// nothing of it is cut away by the near plane (a cut would leave a share far
// below the one a square seen whole covers). Its own material shows only with
// the light that comes with it; unlit it stays black. Behind it, the sky of
// the bundled showroom stays.
bool isMagenta(QColor c) {
    return c.red() > 60 && c.blue() > 60 && c.red() > 2 * c.green() + 20 && c.blue() > 2 * c.green() + 20;
}

bool isGreen(QColor c) {
    return c.green() > 60 && c.green() > 2 * c.red() + 20 && c.green() > 2 * c.blue() + 20;
}

TEST_F(CommandLineTest, ModelsOfAnyScaleFillTheViewAndAreLit) {
    // The GLB's colour comes from the texture inside it.
    qt3d_testing::writeSquaresGltf(path("box.glb"), {{"Box", {40, -3, 7}, 25.0f}},
                                   {.textured = true, .binary = true, .textureColor = QColor(0, 255, 0)});
    const struct {
        const char* file;
        bool (*ofTheModel)(QColor);
    } cases[] = {{"big.obj", isMagenta}, {"tiny.obj", isMagenta}, {"box.glb", isGreen}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString output = path(QStringLiteral("framed_%1.png").arg(c.file));
        const ProgramRun result = run({path(QString::fromLatin1(c.file)), "--stereo-output", "left-eye",
                                       "--output", output, "--size", "320x180"});
        ASSERT_TRUE(result.finished);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        const QImage picture(output);
        ASSERT_FALSE(picture.isNull());
        expectFramedModel(picture, c.ofTheModel);
        const double dark =
            shareOfPixels(picture, [](QColor c) { return c.red() + c.green() + c.blue() < 30; });
        EXPECT_LT(dark, 0.2) << "the showroom's sky, not black, around the model";
        if (HasFailure())
            testing_support::saveForInspection(picture,
                                               QStringLiteral("command_line_framed_%1.png").arg(c.file));
    }
}

// --output by extension: the eyes of a stereo file are those of the side-by-side picture.
TEST_F(CommandLineTest, StereoFilesHoldTheEyesOfTheSideBySidePicture) {
    expectStereoFilesHoldTheComposedEyes([](const QStringList& arguments) { return run(arguments); },
                                         QFileInfo(path("quadrants.png")).path(), kProgramName);
}

// The cases both programs share, and what only this one reads or refuses.
std::vector<CommandLineCase> qt3dCases() {
    const QStringList snapshot{"--output", "@OUTPUT", "--size", "320x180"};
    return sharedCommandLineCasesAnd({
        {"broken_glb", QStringList{"@broken.glb"} + snapshot, 1, "Could not load the model"},
        {"broken_fbx", QStringList{"@broken.fbx"} + snapshot, 1, "Could not load the model"},
        // The crash is its reader process's; the program ends as for any
        // model that does not load, naming what happened.
        {"crashing_fbx", QStringList{"@crashing.fbx"} + snapshot, 1,
#if defined(__SANITIZE_ADDRESS__)
         "the file's reader stopped without an answer (exit status 1)"},
#else
         "the file's reader crashed (SIGSEGV)"},
#endif
    });
}

INSTANTIATE_TEST_SUITE_P(Qt3D, CommandLineTest, testing::ValuesIn(qt3dCases()),
                         [](const testing::TestParamInfo<CommandLineCase>& info) {
                             return std::string(info.param.name);
                         });

// A "scene" folder in the working directory, as an unpacked download brings
// one, is never read: the program draws its own scene from beside itself, the
// same picture as when started anywhere else.
TEST_F(CommandLineTest, ASceneFolderInTheWorkingDirectoryIsNotRead) {
    expectWorkingDirectorySceneIgnored(QStringLiteral(DUOSCOPE_QT3D_PROGRAM), kProgramName, path(QString()),
                                       kProgramTimeoutMs,
                                       /*echo=*/false);
}

// Files that are no regular file of a readable size, named on the command
// line: refused while the command line is read, never a hang or a read
// without end, well within the time a user waits.
constexpr int kSpecialFileTimeoutMs = 20000;

class Qt3DSpecialFileTest : public CommandLineTest {};

TEST_P(Qt3DSpecialFileTest, IsRefusedAtOnce) {
    const CommandLineCase& c = GetParam();
    const QString output = path(QStringLiteral("%1.png").arg(c.name));
    expectCommandLineResult(c, run(argumentsWithOutput(c, output), kSpecialFileTimeoutMs), kProgramName,
                            output, kPictureSize);
}

INSTANTIATE_TEST_SUITE_P(Qt3D, Qt3DSpecialFileTest, testing::ValuesIn(specialFileCommandLineCases()),
                         [](const testing::TestParamInfo<CommandLineCase>& info) {
                             return std::string(info.param.name);
                         });

// Without a display (DISPLAY unset, as over ssh): help, version and usage
// errors as with one, and no abort from the window system.
class Qt3DNoDisplayTest : public CommandLineTest {};

TEST_P(Qt3DNoDisplayTest, AnswersWithoutAbort) {
    const CommandLineCase& c = GetParam();
    const QString output = path(QStringLiteral("no_display_%1.png").arg(c.name));
    expectCommandLineResult(c, run(argumentsWithOutput(c, output), kSpecialFileTimeoutMs * 3, withoutDisplay),
                            kProgramName, output, kPictureSize);
}

std::vector<CommandLineCase> qt3dNoDisplayCases() {
    return noDisplayCommandLineCasesAnd(
        {// Qt 3D's OpenGL needs a display connection: one line, exit 1.
         CommandLineCase{"output",
                         {"@photo.png", "--output", "@OUTPUT", "--size", "320x180"},
                         1,
                         "cannot render without a window"}});
}

INSTANTIATE_TEST_SUITE_P(Qt3D, Qt3DNoDisplayTest, testing::ValuesIn(qt3dNoDisplayCases()),
                         [](const testing::TestParamInfo<CommandLineCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

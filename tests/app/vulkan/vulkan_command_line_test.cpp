// The command line of the real Duoscope_Vulkan executable, started as a user
// starts it: one table of argument lists with the exit code, the messages and,
// for --output, the colours expected where each eye lands in the picture.
// The program's own output is passed on, so that a validation message in it
// fails the test.
#include "mpo_builder.h"
#include "support/window_capture.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QVector3D>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <vector>

namespace {

constexpr int kProgramTimeoutMs = 240000;
constexpr char kProgramName[] = "Duoscope_Vulkan";

// The test photo: each eye's half has its own colour above and below the
// middle, so a swapped eye, a swapped half or an upside-down picture fails.
const QColor kLeftTop(255, 0, 0);
const QColor kLeftBottom(0, 255, 0);
const QColor kRightTop(0, 0, 255);
const QColor kRightBottom(255, 255, 255);
// The MPO's two images, one flat colour each.
const QColor kMpoLeft(230, 40, 40);
const QColor kMpoRight(40, 40, 230);

// The engine's anaglyph: red and green from the left eye, blue mixed from
// the right eye.
QColor anaglyph(QColor left, QColor right) {
    const double blue = 0.15 * right.red() + 0.15 * right.green() + 0.7 * right.blue();
    return QColor(left.red(), left.green(), int(blue + 0.5));
}

struct Probe {
    // Position as a share of the picture's width and height.
    double x;
    double y;
    QColor expected;
};

struct Case {
    const char* name;
    // "@" at the start of an argument stands for the fixture folder.
    QStringList arguments;
    int exitCode;
    // Expected in standard output (exit code 0) or in our one line on standard error.
    QString message;
    // For --output runs that succeed: where each eye's colours must show.
    std::vector<Probe> probes = {};
};

struct ProgramRun {
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QString out;
    QString err;
};

class VulkanCommandLineTest : public testing::TestWithParam<Case> {
public:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
        const QString dir = s_dir->path();

        QImage photo(400, 200, QImage::Format_RGB32);
        QPainter painter(&photo);
        painter.fillRect(0, 0, 200, 100, kLeftTop);
        painter.fillRect(0, 100, 200, 100, kLeftBottom);
        painter.fillRect(200, 0, 200, 100, kRightTop);
        painter.fillRect(200, 100, 200, 100, kRightBottom);
        painter.end();
        ASSERT_TRUE(photo.save(dir + "/photo.png"));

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
        QProcess process;
        // Every --stereo-output below must win over the variable.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DUOSCOPE_STEREO_OUTPUT", "right-eye");
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(DUOSCOPE_VULKAN_PROGRAM), resolved);
        ProgramRun result;
        if (!process.waitForStarted(10000))
            return result;
        result.finished = process.waitForFinished(kProgramTimeoutMs);
        if (!result.finished) {
            process.kill();
            process.waitForFinished();
        }
        result.exitStatus = process.exitStatus();
        result.exitCode = process.exitCode();
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(process.readAllStandardError());
        // Validation messages of the program's Vulkan layer reach the test's output.
        std::cout << result.out.toStdString() << result.err.toStdString() << std::flush;
        return result;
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
            const QByteArray base = QByteArray::number(4 * g);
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

// The lines on standard error that are ours: libraries underneath may log too.
QStringList ownErrorLines(const QString& err) {
    QStringList lines;
    for (const QString& line : err.split('\n', Qt::SkipEmptyParts))
        if (line.startsWith(QLatin1String(kProgramName) + ": "))
            lines << line;
    return lines;
}

TEST_P(VulkanCommandLineTest, ExitsAsTheTableSays) {
    const Case& c = GetParam();
    const QString output = path(QStringLiteral("%1.png").arg(c.name));
    QStringList arguments = c.arguments;
    const bool snapshot = arguments.contains("--output");
    for (QString& argument : arguments)
        argument.replace("@OUTPUT", output);

    const ProgramRun result = run(arguments);
    ASSERT_TRUE(result.finished) << "the program did not end";
    ASSERT_EQ(result.exitStatus, QProcess::NormalExit) << result.err.toStdString();
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err.toStdString();
    if (c.exitCode == 0) {
        EXPECT_TRUE(result.out.contains(c.message)) << result.out.toStdString();
        EXPECT_TRUE(ownErrorLines(result.err).isEmpty()) << result.err.toStdString();
    } else {
        const QStringList lines = ownErrorLines(result.err);
        ASSERT_EQ(lines.size(), 1) << "one line of our own on standard error:\n" << result.err.toStdString();
        EXPECT_TRUE(lines.first().contains(c.message)) << lines.first().toStdString();
    }
    if (!snapshot)
        return;
    if (c.exitCode != 0) {
        EXPECT_FALSE(QFile::exists(output)) << "no picture after a failure";
        return;
    }
    const QImage picture(output);
    ASSERT_FALSE(picture.isNull()) << "no PNG at " << output.toStdString();
    EXPECT_EQ(picture.size(), QSize(320, 180));
    for (const Probe& probe : c.probes) {
        const QPoint at(int(probe.x * picture.width()), int(probe.y * picture.height()));
        const QColor actual = picture.pixelColor(at);
        EXPECT_TRUE(testing_support::colorNear(actual, probe.expected, 12))
            << "at (" << at.x() << ", " << at.y() << "): " << actual.name().toStdString() << ", expected "
            << probe.expected.name().toStdString();
    }
    if (HasFailure())
        testing_support::saveForInspection(picture, QStringLiteral("vulkan_command_line_%1.png").arg(c.name));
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
const std::vector<Probe> kLeftEyeProbes{{0.5, 0.25, kLeftTop}, {0.5, 0.75, kLeftBottom}};
const std::vector<Probe> kRightEyeProbes{{0.5, 0.25, kRightTop}, {0.5, 0.75, kRightBottom}};

INSTANTIATE_TEST_SUITE_P(
    Vulkan, VulkanCommandLineTest,
    testing::Values(
        Case{"help", {"--help"}, 0, "--stereo-output <MODE>"},
        Case{"version", {"--version"}, 0, "Halden Demo - v0.0.1 - 0.1.0\n"},
        Case{"unknown_option", {"--frobnicate"}, 2, "Unknown option 'frobnicate'"},
        Case{"missing_file", {"@missing.obj"}, 2, "no such file"},
        Case{"not_a_model", {"@notes.txt"}, 2, "not a model"},
        Case{"model_this_program_cannot_read", {"@model.fbx"}, 2, "not a model (.obj)"},
        Case{"unknown_stereo_output",
             {"--stereo-output", "sideways"},
             2,
             "unknown stereo output \"sideways\""},
        Case{"broken_model", QStringList{"@broken.obj"} + kSnapshot, 1, "Could not load the model"},
        Case{"truncated_photo", QStringList{"@truncated.png"} + kSnapshot, 1, "Could not open the photo"},
        Case{"mpo_with_a_bad_offset", QStringList{"@bad_offset.mpo"} + kSnapshot, 1,
             "Could not open the photo"},
        Case{"unwritable_output",
             {"@model.obj", "--output", "@no/such/folder/x.png", "--size", "320x180"},
             1,
             "cannot write"},
        Case{"model", QStringList{"@model.obj"} + kSnapshot, 0, ""},
        Case{"photo_side_by_side",
             QStringList{"@photo.png", "--stereo-output", "side-by-side"} + kSnapshot,
             0,
             "",
             {{0.25, 0.25, kLeftTop},
              {0.25, 0.75, kLeftBottom},
              {0.75, 0.25, kRightTop},
              {0.75, 0.75, kRightBottom}}},
        Case{"photo_left_eye", QStringList{"@photo.png", "--stereo-output", "left-eye"} + kSnapshot, 0, "",
             kLeftEyeProbes},
        Case{"photo_right_eye", QStringList{"@photo.png", "--stereo-output", "right-eye"} + kSnapshot, 0, "",
             kRightEyeProbes},
        Case{"photo_anaglyph",
             QStringList{"@photo.png", "--stereo-output", "anaglyph"} + kSnapshot,
             0,
             "",
             {{0.5, 0.25, anaglyph(kLeftTop, kRightTop)}, {0.5, 0.75, anaglyph(kLeftBottom, kRightBottom)}}},
        Case{"mpo_side_by_side",
             QStringList{"@camera.mpo", "--stereo-output", "side-by-side"} + kSnapshot,
             0,
             "",
             {{0.25, 0.5, kMpoLeft}, {0.75, 0.5, kMpoRight}}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace

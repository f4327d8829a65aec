// The command line of the real Duoscope_Qt3D executable, started as a user
// starts it: one table of argument lists with the exit code, the messages and,
// for --output, the colours expected where each eye lands in the picture.
#include "common/stereo_output.h"
#include "support/window_capture.h"
#include "test_models.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QVector3D>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr int kProgramTimeoutMs = 240000;
constexpr char kProgramName[] = "Duoscope_Qt3D";

// The test photo: each eye's half has its own colour above and below the
// middle, so a swapped eye, a swapped half or an upside-down picture fails.
const QColor kLeftTop(255, 0, 0);
const QColor kLeftBottom(0, 255, 0);
const QColor kRightTop(0, 0, 255);
const QColor kRightBottom(255, 255, 255);

// What the anaglyph output makes of a left and a right colour: red and green
// of the left eye, blue mixed from the right eye.
QColor anaglyph(QColor left, QColor right) {
    const double blue = 0.15 * right.red() + 0.15 * right.green() + 0.7 * right.blue();
    return QColor(left.red(), left.green(), int(blue + 0.5));
}

QColor dubois(QColor left, QColor right) {
    const auto [r, g, b] =
        duboisAnaglyph({left.red(), left.green(), left.blue()}, {right.red(), right.green(), right.blue()});
    return QColor(r, g, b);
}

// The share of the picture's height at the middle of row `row` of 180.
constexpr double row(int row) {
    return (row + 0.5) / 180.0;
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

class CommandLineTest : public testing::TestWithParam<Case> {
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
        QProcess process;
        // Every --stereo-output below must win over the variable.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DUOSCOPE_STEREO_OUTPUT", "right-eye");
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(DUOSCOPE_QT3D_PROGRAM), resolved);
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
        return result;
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

// The lines on standard error that are ours: libraries underneath may log too.
QStringList ownErrorLines(const QString& err) {
    QStringList lines;
    for (const QString& line : err.split('\n', Qt::SkipEmptyParts))
        if (line.startsWith(QLatin1String(kProgramName) + ": "))
            lines << line;
    return lines;
}

TEST_P(CommandLineTest, ExitsAsTheTableSays) {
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
        testing_support::saveForInspection(picture, QStringLiteral("command_line_%1.png").arg(c.name));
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
const std::vector<Probe> kLeftEyeProbes{{0.5, 0.25, kLeftTop}, {0.5, 0.75, kLeftBottom}};
const std::vector<Probe> kRightEyeProbes{{0.5, 0.25, kRightTop}, {0.5, 0.75, kRightBottom}};

INSTANTIATE_TEST_SUITE_P(
    Qt3D, CommandLineTest,
    testing::Values(
        Case{"help", {"--help"}, 0, "--stereo-output <MODE>"},
        Case{"version", {"--version"}, 0, "Halden Demo - v0.0.1 - 0.1.0\n"},
        Case{"unknown_option", {"--frobnicate"}, 2, "Unknown option 'frobnicate'"},
        Case{"missing_file", {"@missing.obj"}, 2, "no such file"},
        Case{"folder_as_file", {"@"}, 2, "cannot open"},
        Case{"not_a_model", {"@notes.txt"}, 2, "not a model"},
        Case{"two_files", {"@model.obj", "@photo.png"}, 2, "one file at a time"},
        Case{"unknown_stereo_output",
             {"--stereo-output", "sideways"},
             2,
             "unknown stereo output \"sideways\""},
        Case{"size_without_output", {"--size", "320x180"}, 2, "give --output as well"},
        Case{"bad_size", {"--output", "@OUTPUT", "--size", "0x180"}, 2, "--size \"0x180\""},
        Case{"output_not_png", {"--output", "@picture.bmp"}, 2, "does not end in .png"},
        Case{"broken_glb", QStringList{"@broken.glb"} + kSnapshot, 1, "Could not load the model"},
        Case{"broken_fbx", QStringList{"@broken.fbx"} + kSnapshot, 1, "Could not load the model"},
        Case{"truncated_photo", QStringList{"@truncated.png"} + kSnapshot, 1, "Could not open the photo"},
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
        Case{"photo_anaglyph_dubois",
             QStringList{"@photo.png", "--stereo-output", "anaglyph-dubois"} + kSnapshot,
             0,
             "",
             {{0.5, 0.25, dubois(kLeftTop, kRightTop)}, {0.5, 0.75, dubois(kLeftBottom, kRightBottom)}}},
        // Each eye squeezed into its half, the left eye on top.
        Case{"photo_top_bottom",
             QStringList{"@photo.png", "--stereo-output", "top-bottom"} + kSnapshot,
             0,
             "",
             {{0.5, 0.125, kLeftTop},
              {0.5, 0.375, kLeftBottom},
              {0.5, 0.625, kRightTop},
              {0.5, 0.875, kRightBottom}}},
        // A picture has no place on the screen: its rows count from its top
        // row, the even ones showing the left eye.
        Case{"photo_row_interleaved",
             QStringList{"@photo.png", "--stereo-output", "row-interleaved"} + kSnapshot,
             0,
             "",
             {{0.5, row(0), kLeftTop},
              {0.5, row(44), kLeftTop},
              {0.5, row(45), kRightTop},
              {0.5, row(134), kLeftBottom},
              {0.5, row(135), kRightBottom},
              {0.5, row(179), kRightBottom}}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace

// --frames N --stats and --stats-every K of both real programs, started as a
// user starts them: one table of cases, each one process, checked for its
// exit code and for the figures it prints.
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int kProgramTimeoutMs = 240000;
// The start time of a process is known to a clock tick (10 ms).
constexpr double kClockTickMs = 20.0;

struct Case {
    const char* name;
    const char* program;
    // "@" at the start of an argument stands for the fixture folder.
    QStringList arguments;
    int exitCode;
    // Exit code 0: the frames of the report and the frames of the samples.
    int frames = 0;
    QList<int> sampledFrames = {};
    // Exit code not 0: in the program's one line of its own on standard error.
    QString message = {};
    // The program's own figures after rss_kb on every sample line, in order.
    QStringList sampleFigures = {};
};

struct Output {
    QMap<QString, QString> stats;
    // frame -> resident kB
    QMap<int, QString> samples;
    // frame -> the NAME VALUE pairs after the resident kB
    QMap<int, QStringList> sampleFigures;
    QStringList unparsed;
};

// "stats NAME VALUE" and "sample frame N rss_kb R [NAME VALUE]..."; the
// programs' logs may share standard output, so other lines are left alone.
Output parse(const QString& out) {
    Output result;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList words = line.split(' ', Qt::SkipEmptyParts);
        if (words.value(0) == "stats") {
            if (words.size() == 3 && !result.stats.contains(words[1]))
                result.stats.insert(words[1], words[2]);
            else
                result.unparsed << line;
        } else if (words.value(0) == "sample") {
            bool ok = false;
            const int frame = words.value(2).toInt(&ok);
            if (words.size() >= 5 && words.size() % 2 == 1 && words[1] == "frame" && words[3] == "rss_kb" &&
                ok) {
                result.samples.insert(frame, words[4]);
                result.sampleFigures.insert(frame, words.mid(5));
            } else
                result.unparsed << line;
        }
    }
    return result;
}

// A finite number at least `minimum`; NaN otherwise.
double number(const QString& text, double minimum) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) && value >= minimum ? value : std::nan("");
}

class FrameStatsTest : public testing::TestWithParam<Case> {
public:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
        QFile broken(s_dir->path() + "/broken.glb");
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        // A GLB whose JSON chunk claims more bytes than the file has.
        QByteArray glb("glTF");
        for (quint32 word : {2u, 28u, 4096u, 0x4E4F534Au})
            glb.append(reinterpret_cast<const char*>(&word), 4);
        broken.write(glb + "{}  ");
        QFile empty(s_dir->path() + "/empty.obj");
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        empty.write("# an OBJ file without a single face\no Nothing\n");
    }
    static void TearDownTestSuite() { s_dir.reset(); }

protected:
    static std::unique_ptr<QTemporaryDir> s_dir;
};
std::unique_ptr<QTemporaryDir> FrameStatsTest::s_dir;

TEST_P(FrameStatsTest, ExitsAndReportsAsTheTableSays) {
    const Case& c = GetParam();
    // A small window: the software rasteriser's time is not what is tested.
    QStringList arguments{"-geometry", "480x320+0+0"};
    for (const QString& argument : c.arguments)
        arguments << (argument.startsWith('@') ? s_dir->path() + "/" + argument.mid(1) : argument);

    QProcess process;
    QElapsedTimer sinceStart;
    sinceStart.start();
    process.start(QString::fromUtf8(c.program), arguments);
    ASSERT_TRUE(process.waitForStarted(10000));
    const bool finished = process.waitForFinished(kProgramTimeoutMs);
    const double elapsedMs = double(sinceStart.elapsed());
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    // Shown whatever happens: the validation layer's messages fail the test through it.
    std::fputs(qPrintable(err), stderr);
    ASSERT_TRUE(finished) << "the program did not end";
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(process.exitCode(), c.exitCode) << out.toStdString();

    const Output output = parse(out);
    EXPECT_TRUE(output.unparsed.isEmpty()) << output.unparsed.join('\n').toStdString();
    if (c.exitCode != 0) {
        EXPECT_TRUE(output.stats.isEmpty()) << "no figures after a failure";
        const QString program = QString::fromUtf8(c.program).section('/', -1);
        QStringList own;
        for (const QString& line : err.split('\n', Qt::SkipEmptyParts))
            if (line.startsWith(program + ": "))
                own << line;
        ASSERT_EQ(own.size(), 1) << err.toStdString();
        EXPECT_TRUE(own.first().contains(c.message)) << own.first().toStdString();
        return;
    }

    EXPECT_EQ(output.samples.keys(), c.sampledFrames);
    for (const QString& rss : output.samples)
        EXPECT_FALSE(std::isnan(number(rss, 1000))) << "resident kB: " << rss.toStdString();
    for (const QStringList& figures : output.sampleFigures) {
        QStringList names;
        for (qsizetype i = 0; i + 1 < figures.size(); i += 2) {
            names << figures[i];
            // A running program holds GPU objects and device memory.
            EXPECT_FALSE(std::isnan(number(figures[i + 1], 1))) << figures.join(' ').toStdString();
        }
        EXPECT_EQ(names, c.sampleFigures);
    }
    ASSERT_EQ(output.stats.keys(), (QStringList{"cpu_ms_per_frame", "cpu_total_ms", "first_frame_ms",
                                                "frames", "peak_rss_kb", "wall_ms"}))
        << out.toStdString();
    EXPECT_EQ(output.stats["frames"], QString::number(c.frames));
    const double wall = number(output.stats["wall_ms"], 0);
    const double cpuPerFrame = number(output.stats["cpu_ms_per_frame"], 0);
    const double cpuTotal = number(output.stats["cpu_total_ms"], 0);
    const double peak = number(output.stats["peak_rss_kb"], 1000);
    const double firstFrame = number(output.stats["first_frame_ms"], 1);
    for (const char* name : {"wall_ms", "cpu_ms_per_frame", "cpu_total_ms", "peak_rss_kb", "first_frame_ms"})
        EXPECT_FALSE(std::isnan(number(output.stats[name], 0)))
            << name << " " << output.stats[name].toStdString();
    EXPECT_FALSE(std::isnan(peak)) << "a whole program takes more than a megabyte";
    // Counted from the start of this very process, not from boot or from main().
    EXPECT_LE(firstFrame, elapsedMs + kClockTickMs);
    EXPECT_LE(firstFrame + wall, elapsedMs + kClockTickMs);
    // The steady frames are part of the whole.
    EXPECT_LE(cpuPerFrame * (c.frames - 1), cpuTotal);
    // Each frame counted is one rendered and presented after the one before
    // it, which takes a millisecond at least on these software drivers: none
    // from before the scene was there is counted along with the first.
    if (c.frames > 1) {
        EXPECT_GT(wall, 1.0);
    }
    EXPECT_GT(cpuTotal, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, FrameStatsTest,
    testing::Values(
        Case{"qt3d", DUOSCOPE_QT3D_PROGRAM, {"--frames", "4", "--stats", "--stats-every", "2"}, 0, 4, {2, 4}},
        Case{"qt3d_broken_model",
             DUOSCOPE_QT3D_PROGRAM,
             {"@broken.glb", "--frames", "3", "--stats"},
             1,
             0,
             {},
             "Could not load the model"},
        Case{"vulkan",
             DUOSCOPE_VULKAN_PROGRAM,
             {"--frames", "2", "--stats", "--stats-every", "1"},
             0,
             2,
             {1, 2},
             {},
             {"gpu_objects", "gpu_bytes"}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace

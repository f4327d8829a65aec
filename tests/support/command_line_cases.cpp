#include "support/command_line_cases.h"

#include "common/stereo_output.h"
#include "support/window_capture.h"

#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>
#include <iostream>

namespace testing_support {

ProgramRun runProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, int timeoutMs, bool echo) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramRun result;
    if (!process.waitForStarted(10000))
        return result;
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.exitStatus = process.exitStatus();
    result.exitCode = process.exitCode();
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    if (echo)
        std::cout << result.out.toStdString() << result.err.toStdString() << std::flush;
    return result;
}

QStringList ownErrorLines(const QString& err, const QString& programName) {
    QStringList lines;
    for (const QString& line : err.split('\n', Qt::SkipEmptyParts))
        if (line.startsWith(programName + QStringLiteral(": ")))
            lines << line;
    return lines;
}

QImage sideBySideTestPhoto(QSize size) {
    QImage photo(size, QImage::Format_RGB32);
    const int halfWidth = size.width() / 2;
    const int halfHeight = size.height() / 2;
    QPainter painter(&photo);
    painter.fillRect(0, 0, halfWidth, halfHeight, kPhotoLeftTop);
    painter.fillRect(0, halfHeight, halfWidth, size.height() - halfHeight, kPhotoLeftBottom);
    painter.fillRect(halfWidth, 0, size.width() - halfWidth, halfHeight, kPhotoRightTop);
    painter.fillRect(halfWidth, halfHeight, size.width() - halfWidth, size.height() - halfHeight,
                     kPhotoRightBottom);
    painter.end();
    return photo;
}

QColor plainAnaglyph(QColor left, QColor right) {
    const double blue = 0.15 * right.red() + 0.15 * right.green() + 0.7 * right.blue();
    return QColor(left.red(), left.green(), int(blue + 0.5));
}

namespace {

QColor duboisColor(QColor left, QColor right) {
    const auto [r, g, b] =
        duboisAnaglyph({left.red(), left.green(), left.blue()}, {right.red(), right.green(), right.blue()});
    return QColor(r, g, b);
}

// The share of the picture's height at the middle of row `row` of 180.
constexpr double row(int row) {
    return (row + 0.5) / 180.0;
}

} // namespace

std::vector<CommandLineCase> laterStereoOutputCases(const QStringList& snapshot) {
    const QStringList photo{"@photo.png", "--stereo-output"};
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
        const QPoint at(int(probe.x * picture.width()), int(probe.y * picture.height()));
        const QColor actual = picture.pixelColor(at);
        EXPECT_TRUE(colorNear(actual, probe.expected, 12))
            << "at (" << at.x() << ", " << at.y() << "): " << actual.name().toStdString() << ", expected "
            << probe.expected.name().toStdString();
    }
    if (testing::Test::HasFailure())
        saveForInspection(picture, QStringLiteral("%1_command_line_%2.png").arg(programName, c.name));
}

} // namespace testing_support

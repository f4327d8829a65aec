/*
 * Predicts which colour each stereo output should show at a pixel, and checks pictures against
 * that. The source is a photo whose two eyes each consist of four flat quadrants.
 * composedQuadrantColor maps an output pixel back to an eye and a place in its frame,
 * quadrantProbes samples it over a grid, and probesMissed compares the samples with a picture.
 * newStereoOutputCases packs such probes into command-line cases, while
 * expectStereoFilesHoldTheComposedEyes runs a program on the photo and compares the files it
 * writes with each other; writeQuadrantFixture must have saved the photo to the same folder before
 * that.
 */
#include "support/stereo_output_cases.h"

#include "common/mpo_reader.h"
#include "common/stereo_output.h"
#include "support/window_capture.h"

#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

namespace testing_support {

namespace {

QColor dubois(DuboisGlasses glasses, QColor left, QColor right) {
    const auto [r, g, b] = duboisAnaglyph(glasses, {left.red(), left.green(), left.blue()},
                                          {right.red(), right.green(), right.blue()});
    return QColor(r, g, b);
}

// The quadrant colour of one eye at (u, v) of its frame, both 0..1 from the top left.
QColor quadrantAt(const EyeQuadrants& eye, double u, double v) {
    // Index 0 is top left, 1 top right, 2 bottom left and 3 bottom right: (0.7, 0.2) gives 0 + 1.
    // A coordinate of exactly 0.5 counts as right or lower.
    return eye[(v < 0.5 ? 0 : 2) + (u < 0.5 ? 0 : 1)];
}

// Whether (u, v) lies close to a quadrant border or outside the frame.
bool nearEdge(double u, double v) {
    // The open-ended comparisons also catch values below 0 and above 1, so no separate test for
    // the outside of the frame is needed.
    const auto near = [](double t) { return t < 0.03 || t > 0.97 || std::abs(t - 0.5) < 0.03; };
    return near(u) || near(v);
}

} // namespace

// The eyes lie side by side at full width, left eye first, so the photo is twice as wide as
// `eyeSize`.
QImage quadrantTestPhoto(QSize eyeSize) {
    QImage photo(eyeSize.width() * 2, eyeSize.height(), QImage::Format_RGB32);
    QPainter painter(&photo);
    const int w = eyeSize.width(), h = eyeSize.height();
    for (int eye = 0; eye < 2; ++eye) {
        const EyeQuadrants& colors = eye == 0 ? kQuadrantsLeft : kQuadrantsRight;
        const int x0 = eye * w;
        // The right and lower quadrants take w - w / 2 and h - h / 2, so an odd size leaves no
        // unpainted column or row: a width of 5 splits into 2 and 3.
        painter.fillRect(x0, 0, w / 2, h / 2, colors[0]);
        painter.fillRect(x0 + w / 2, 0, w - w / 2, h / 2, colors[1]);
        painter.fillRect(x0, h / 2, w / 2, h - h / 2, colors[2]);
        painter.fillRect(x0 + w / 2, h / 2, w - w / 2, h - h / 2, colors[3]);
    }
    painter.end();
    return photo;
}

// Gives an invalid colour where the pixel is too close to a quadrant border to predict, so callers
// must test isValid() before comparing.
QColor composedQuadrantColor(StereoOutput output, bool swapped, QPoint pixel, QSize size, int screenLeft,
                             int screenTop, const EyeQuadrants& left, const EyeQuadrants& right) {
    // Swapping happens before any layout is applied, so below `first` is whatever takes the left
    // eye's place, in the anaglyphs too.
    const EyeQuadrants& first = swapped ? right : left;
    const EyeQuadrants& second = swapped ? left : right;
    // Measured at the pixel's centre: pixel 40 of 320 lies at 40.5 / 320, about 0.127.
    const double fx = (pixel.x() + 0.5) / size.width();
    const double fy = (pixel.y() + 0.5) / size.height();
    // Where the pixel lies in the frame of the eye it shows.
    const EyeQuadrants* eye = &first;
    double u = fx, v = fy;
    switch (output) {
    case StereoOutput::SideBySide:
        eye = fx < 0.5 ? &first : &second;
        // Each half holds a whole eye squeezed to half width, so the share is stretched back:
        // 0.625 is in the second eye at u = 0.25.
        u = fx < 0.5 ? fx * 2 : fx * 2 - 1;
        break;
    case StereoOutput::SideBySideFull:
        eye = fx < 0.5 ? &first : &second;
        // Here the eye keeps its scale and each half shows only its middle, u from 0.25 to 0.75:
        // 0.125 becomes 0.375 in the first eye, and 0.625 becomes 0.375 in the second.
        u = fx < 0.5 ? fx + 0.25 : fx - 0.25;
        break;
    case StereoOutput::TopBottom:
        eye = fy < 0.5 ? &first : &second;
        v = fy < 0.5 ? fy * 2 : fy * 2 - 1;
        break;
    case StereoOutput::TopBottomFull:
        eye = fy < 0.5 ? &first : &second;
        v = fy < 0.5 ? fy + 0.25 : fy - 0.25;
        break;
    case StereoOutput::RowInterleaved:
        // Parity counts from the screen's origin, not the picture's, so moving a window by one row
        // exchanges the eyes.
        eye = rowInterleavedShowsLeftEye(screenTop + pixel.y()) ? &first : &second;
        break;
    case StereoOutput::ColumnInterleaved:
        eye = columnInterleavedShowsLeftEye(screenLeft + pixel.x()) ? &first : &second;
        break;
    case StereoOutput::Checkerboard:
        eye = checkerboardShowsLeftEye(screenLeft + pixel.x(), screenTop + pixel.y()) ? &first : &second;
        break;
    case StereoOutput::RightEye:
        eye = &second;
        break;
    // These keep the pixel's own place in the frame; the anaglyphs need both eyes there and are
    // mixed in the second switch.
    case StereoOutput::LeftEye:
    case StereoOutput::QuadBuffer:
    case StereoOutput::Anaglyph:
    case StereoOutput::AnaglyphDubois:
    case StereoOutput::AnaglyphGreenMagenta:
    case StereoOutput::AnaglyphAmberBlue:
        break;
    }
    if (nearEdge(u, v))
        return {};
    const QColor l = quadrantAt(first, u, v);
    const QColor r = quadrantAt(second, u, v);
    switch (output) {
    case StereoOutput::Anaglyph:
        return plainAnaglyph(l, r);
    case StereoOutput::AnaglyphDubois:
        return dubois(DuboisGlasses::RedCyan, l, r);
    case StereoOutput::AnaglyphGreenMagenta:
        return dubois(DuboisGlasses::GreenMagenta, l, r);
    case StereoOutput::AnaglyphAmberBlue:
        return dubois(DuboisGlasses::AmberBlue, l, r);
    default:
        return quadrantAt(*eye, u, v);
    }
}

// Samples a grid of 16 points with three pixels each, at most 48 probes, as those near a border
// are dropped. The grid shares stay clear of the borders in every layout: 0.125 becomes 0.25 when
// squeezed and 0.375 when cropped.
std::vector<ColorProbe> quadrantProbes(StereoOutput output, bool swapped, QSize size, int screenLeft,
                                       int screenTop, const EyeQuadrants& left, const EyeQuadrants& right) {
    std::vector<ColorProbe> probes;
    for (double fy : {0.125, 0.375, 0.625, 0.875})
        for (double fx : {0.125, 0.375, 0.625, 0.875})
            // A pixel and its neighbours to the right and below: of another
            // parity in the interleaved outputs.
            for (const QPoint step : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1)}) {
                const QPoint pixel = QPoint(int(fx * size.width()), int(fy * size.height())) + step;
                const QColor expected =
                    composedQuadrantColor(output, swapped, pixel, size, screenLeft, screenTop, left, right);
                // Positions are stored as shares of the size, taken at the pixel's centre, so that
                // turning them back into pixels by truncation gives the same pixel: 40.5 / 320 of
                // 320 is 40.5, hence 40.
                if (expected.isValid())
                    probes.push_back(
                        {(pixel.x() + 0.5) / size.width(), (pixel.y() + 0.5) / size.height(), expected});
            }
    return probes;
}

// An empty result means that no probe missed, which is also the answer for an empty list of
// probes.
std::string probesMissed(const QImage& image, const std::vector<ColorProbe>& probes, int tolerance) {
    QStringList missed;
    for (const ColorProbe& probe : probes) {
        const QPoint at(int(probe.x * image.width()), int(probe.y * image.height()));
        const QColor actual = image.pixelColor(at);
        if (!colorNear(actual, probe.expected, tolerance))
            missed << QStringLiteral("(%1, %2) is %3, not %4")
                          .arg(at.x())
                          .arg(at.y())
                          .arg(actual.name(), probe.expected.name());
    }
    // Counted before the list is cut to four entries, so the message still tells the full number.
    const qsizetype count = missed.size();
    if (count > 4)
        missed = missed.mid(0, 4) << QStringLiteral("... %1 in all").arg(count);
    return missed.join(QStringLiteral("; ")).toStdString();
}

bool writeQuadrantFixture(const QString& folder) {
    return quadrantTestPhoto(QSize(160, 90)).save(folder + QStringLiteral("/quadrants.png"));
}

std::vector<CommandLineCase> newStereoOutputCases(const QStringList& snapshot) {
    // The probes are worked out for this size. In the interleaved outputs their colours depend on
    // exact pixel parity, so a picture of another size would not match them. It has the 16:9 shape
    // of the fixture's 160 by 90 eyes.
    const QSize size(320, 180);
    std::vector<CommandLineCase> cases;
    // The names are static: the table keeps pointers to them.
    static const std::array<QByteArray, 6> names{
        "quadrants_column_interleaved",  "quadrants_checkerboard",      "quadrants_anaglyph_green_magenta",
        "quadrants_anaglyph_amber_blue", "quadrants_side_by_side_full", "quadrants_top_bottom_full"};
    // Paired with `names` by index, so both lists must keep the same order and length.
    const StereoOutput outputs[] = {StereoOutput::ColumnInterleaved,    StereoOutput::Checkerboard,
                                    StereoOutput::AnaglyphGreenMagenta, StereoOutput::AnaglyphAmberBlue,
                                    StereoOutput::SideBySideFull,       StereoOutput::TopBottomFull};
    for (std::size_t i = 0; i < names.size(); ++i)
        // A picture has no place on the screen: its rows and columns count
        // from its top left pixel.
        cases.push_back(
            {names[i].constData(),
             QStringList{"@quadrants.png", "--stereo-output", stereoOutputName(outputs[i])} + snapshot, 0, "",
             quadrantProbes(outputs[i], false, size)});
    return cases;
}

namespace {

// The mean difference per channel of two pictures of one size, 0..255.
double meanDifference(const QImage& a, const QImage& b) {
    // One common format makes the channels comparable. The loops run over the first picture's
    // size, so the second must be as large.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0.0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    // A difference of 90 in one channel alone, over the whole picture, gives 30. An empty picture
    // gives 0 / 0, which is not a number and fails the checks in either direction.
    return sum / (3.0 * x.width() * x.height());
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Writes the same photo as an MPO, a JPS and a composed side-by-side PNG, then checks that all
// three hold the same eyes. A failed ASSERT returns from here at once, skipping the later checks
// and the saving of pictures.
void expectStereoFilesHoldTheComposedEyes(const std::function<ProgramRun(const QStringList&)>& run,
                                          const QString& folder, const QString& programName) {
    const QString photo = folder + QStringLiteral("/quadrants.png");
    const QString mpoPath = folder + QStringLiteral("/eyes.mpo");
    const QString jpsPath = folder + QStringLiteral("/eyes.jps");
    const QString composedPath = folder + QStringLiteral("/eyes_side_by_side.png");
    const QStringList size{QStringLiteral("--size"), QStringLiteral("320x180")};
    for (const QStringList& arguments :
         {QStringList{photo, "--output", mpoPath} + size, QStringList{photo, "--output", jpsPath} + size,
          QStringList{photo, "--stereo-output", "side-by-side", "--output", composedPath} + size}) {
        const ProgramRun result = run(arguments);
        ASSERT_TRUE(result.finished) << arguments.join(' ').toStdString();
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_TRUE(ownErrorLines(result.err, programName).isEmpty()) << result.err.toStdString();
    }
    const QByteArray mpo = readAll(mpoPath);
    const MpoImages images = splitMpo(mpo);
    ASSERT_TRUE(images.ok()) << images.error.toStdString();
    const QImage eyes[2] = {QImage::fromData(images.first, "JPEG"), QImage::fromData(images.second, "JPEG")};
    const QImage composed(composedPath);
    ASSERT_EQ(composed.size(), QSize(320, 180));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "left eye" : "right eye");
        ASSERT_EQ(eyes[i].size(), QSize(320, 180)) << "each eye at the picture's size";
        // The composed picture has each eye at half width, 160 of 320 columns, so the full-size
        // eye from the MPO is squeezed the same way before comparing.
        const QImage half = composed.copy(i * 160, 0, 160, 180);
        const QImage squeezed = eyes[i].scaled(160, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // JPEG and the scaling blur the quadrants' borders a little; the other
        // eye differs by far more (its every quadrant has another colour).
        EXPECT_LT(meanDifference(squeezed, half), 6.0);
        // The other half must differ clearly; without this, two identical eyes could pass the
        // comparison above.
        EXPECT_GT(meanDifference(squeezed, composed.copy((1 - i) * 160, 0, 160, 180)), 40.0);
        // And every quadrant of the eye's frame where it belongs.
        const EyeQuadrants& quadrants = i == 0 ? kQuadrantsLeft : kQuadrantsRight;
        for (int q = 0; q < 4; ++q) {
            // The middle of quadrant q, away from the blurred borders: q = 3 gives (240, 135) in
            // the 320 by 180 eye.
            const QPoint at((q % 2) * 160 + 80, (q / 2) * 90 + 45);
            EXPECT_TRUE(colorNear(eyes[i].pixelColor(at), quadrants[q], 12))
                << "quadrant " << q << ": " << eyes[i].pixelColor(at).name().toStdString();
        }
    }
    const QImage jps = QImage::fromData(readAll(jpsPath), "JPEG");
    ASSERT_EQ(jps.size(), QSize(640, 180));
    // The JPS holds both eyes at full size, the right one first. Nothing is scaled here, so the
    // limit is tighter than for the squeezed eyes.
    EXPECT_LT(meanDifference(jps.copy(0, 0, 320, 180), eyes[1]), 3.0) << "the right eye on the left";
    EXPECT_LT(meanDifference(jps.copy(320, 0, 320, 180), eyes[0]), 3.0);
    // True for a failure anywhere in the current test so far, not only for one from this function.
    if (testing::Test::HasFailure()) {
        saveForInspection(eyes[0], programName + QStringLiteral("_mpo_left.png"));
        saveForInspection(eyes[1], programName + QStringLiteral("_mpo_right.png"));
        saveForInspection(composed, programName + QStringLiteral("_mpo_side_by_side.png"));
    }
}

} // namespace testing_support

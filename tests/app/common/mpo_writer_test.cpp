// Stereo snapshot files: an MPO that our reader and exiftool both take for a
// two-image disparity set with the left eye first, a JPS with the right eye
// in the left half, and files that appear whole or not at all.
#include "common/mpo_reader.h"
#include "common/mpo_writer.h"
#include "common/stereo_photo.h"
#include "common/stereo_snapshot_file.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An eye of four quadrant colours; the two eyes share none.
QImage eye(QColor topLeft, QColor topRight, QColor bottomLeft, QColor bottomRight) {
    QImage image(96, 64, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 48, 32, topLeft);
    painter.fillRect(48, 0, 48, 32, topRight);
    painter.fillRect(0, 32, 48, 32, bottomLeft);
    painter.fillRect(48, 32, 48, 32, bottomRight);
    return image;
}

const QImage kLeft = eye(QColor(230, 40, 40), QColor(40, 200, 60), QColor(50, 60, 220), QColor(220, 200, 40));
const QImage kRight =
    eye(QColor(40, 210, 210), QColor(200, 50, 200), QColor(240, 140, 30), QColor(120, 120, 120));

// `actual` shows `expected`'s quadrant colours at `offset`, within JPEG's error.
void expectQuadrants(const QImage& actual, const QImage& expected, QPoint offset = {}) {
    for (const QPoint at : {QPoint(24, 16), QPoint(72, 16), QPoint(24, 48), QPoint(72, 48)}) {
        const QColor a = actual.pixelColor(at + offset), e = expected.pixelColor(at);
        EXPECT_LE(
            std::abs(a.red() - e.red()) + std::abs(a.green() - e.green()) + std::abs(a.blue() - e.blue()), 24)
            << "at " << at.x() << ", " << at.y() << ": " << a.name().toStdString() << " for "
            << e.name().toStdString();
    }
}

uint32_t read32(QByteArrayView bytes, qsizetype at) {
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
}

TEST(MpoWriter, OurReaderFindsBothEyesThroughTheIndex) {
    QString error;
    const QByteArray mpo = encodeStereoMpo(kLeft, kRight, &error);
    ASSERT_FALSE(mpo.isEmpty()) << error.toStdString();

    // The index's own figures: two images, the second's offset (from the
    // TIFF header) and size landing exactly on the second JPEG.
    const qsizetype mpf = mpo.indexOf(QByteArrayView("MPF\0", 4));
    ASSERT_GT(mpf, 0);
    const qsizetype tiff = mpf + 4;
    EXPECT_EQ(mpo.mid(tiff, 4), QByteArray("MM\0\x2A", 4));
    const qsizetype entries = tiff + read32(mpo, tiff + 8 + 2 + 2 * 12 + 8);
    const uint32_t firstSize = read32(mpo, entries + 4);
    EXPECT_EQ(read32(mpo, entries + 8), 0u) << "the first image's offset is 0";
    const uint32_t secondSize = read32(mpo, entries + 16 + 4);
    const uint32_t secondOffset = read32(mpo, entries + 16 + 8);
    EXPECT_EQ(tiff + qsizetype(secondOffset), qsizetype(firstSize));
    EXPECT_EQ(qsizetype(firstSize) + qsizetype(secondSize), mpo.size());

    const MpoImages images = splitMpo(mpo);
    ASSERT_TRUE(images.ok()) << images.error.toStdString();
    EXPECT_EQ(images.first.size(), qsizetype(firstSize));
    EXPECT_TRUE(jpegStreamProblem(images.first).isEmpty());
    EXPECT_TRUE(jpegStreamProblem(images.second).isEmpty());

    // As the viewer opens it: left eye in the left half.
    const StereoPhoto photo = decodeMpoPhoto(mpo);
    ASSERT_TRUE(photo.ok()) << photo.error.toStdString();
    ASSERT_EQ(photo.sideBySide.size(), QSize(192, 64));
    expectQuadrants(photo.sideBySide, kLeft);
    expectQuadrants(photo.sideBySide, kRight, QPoint(96, 0));
}

// A photo tool's view of the file: exiftool (Debian's libimage-exiftool-perl)
// reads the MP index as the standard lays it out.
TEST(MpoWriter, ExiftoolSeesATwoImageDisparitySet) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pair.mpo"));
    ASSERT_EQ(writeSnapshotFile(path, SnapshotFormat::Mpo, kLeft, kRight), QString());
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"), {QStringLiteral("-a"), QStringLiteral("-n"),
                                                QStringLiteral("-s"), QStringLiteral("-MPF:all"), path});
    ASSERT_TRUE(exiftool.waitForFinished(60000)) << "exiftool is missing (scripts/packages.txt installs it)";
    const QString out = QString::fromUtf8(exiftool.readAllStandardOutput());
    EXPECT_EQ(exiftool.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("NumberOfImages\\s*: 2\\b"))))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("MPFVersion\\s*: 0100"))))
        << out.toStdString();
    // 0x020002: a multi-frame disparity image, twice.
    EXPECT_EQ(out.count(QRegularExpression(QStringLiteral("MPImageType\\s*: 131074\\b"))), 2)
        << out.toStdString();
    // exiftool extracts the second image by the index: it is the right eye.
    QProcess extract;
    extract.start(QStringLiteral("exiftool"), {QStringLiteral("-b"), QStringLiteral("-MPImage2"), path});
    ASSERT_TRUE(extract.waitForFinished(60000));
    const QImage second = QImage::fromData(extract.readAllStandardOutput(), "JPEG");
    ASSERT_FALSE(second.isNull()) << "exiftool found no second image";
    expectQuadrants(second, kRight);
}

TEST(MpoWriter, OnlyCompleteJpegStreamsAreJoined) {
    QString error;
    const QByteArray jpeg = encodeJpeg(kLeft, kStereoJpegQuality, &error);
    ASSERT_FALSE(jpeg.isEmpty()) << error.toStdString();
    EXPECT_FALSE(mpoFromJpegs(jpeg, jpeg).isEmpty());
    EXPECT_TRUE(mpoFromJpegs(jpeg.first(jpeg.size() - 10), jpeg).isEmpty()) << "no end-of-image marker";
    EXPECT_TRUE(mpoFromJpegs(jpeg, QByteArray("\x89PNG\r\n\x1a\n", 8)).isEmpty());
    EXPECT_TRUE(encodeStereoMpo(QImage(), kRight, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(JpsWriter, TheRightEyeIsOnTheLeft) {
    QString error;
    const QByteArray jps = encodeStereoJps(kLeft, kRight, &error);
    ASSERT_FALSE(jps.isEmpty()) << error.toStdString();
    const QImage pair = QImage::fromData(jps, "JPEG");
    ASSERT_EQ(pair.size(), QSize(192, 64));
    expectQuadrants(pair, kRight);
    expectQuadrants(pair, kLeft, QPoint(96, 0));
    EXPECT_TRUE(encodeStereoJps(kLeft, kRight.scaled(48, 32), &error).isEmpty()) << "eyes of two sizes";
}

TEST(SnapshotFile, FormatsGoBySuffix) {
    EXPECT_EQ(snapshotFormatOf(QStringLiteral("/a/b.png")), SnapshotFormat::Png);
    EXPECT_EQ(snapshotFormatOf(QStringLiteral("b.MPO")), SnapshotFormat::Mpo);
    EXPECT_EQ(snapshotFormatOf(QStringLiteral("b.jps")), SnapshotFormat::Jps);
    for (const char* other : {"b.jpg", "b", "mpo", "b.mpo.txt"})
        EXPECT_FALSE(snapshotFormatOf(QString::fromLatin1(other))) << other;
}

TEST(SnapshotFile, AFailedWriteLeavesNoFileAndSaysWhy) {
    QTemporaryDir dir;
    const QString missingFolder = dir.filePath(QStringLiteral("no/such/pair.mpo"));
    EXPECT_FALSE(writeSnapshotFile(missingFolder, SnapshotFormat::Mpo, kLeft, kRight).isEmpty());
    EXPECT_FALSE(QFile::exists(missingFolder));
    // A stereo file without its second eye is refused, not written half.
    const QString half = dir.filePath(QStringLiteral("half.mpo"));
    EXPECT_FALSE(writeSnapshotFile(half, SnapshotFormat::Mpo, kLeft).isEmpty());
    EXPECT_FALSE(QFile::exists(half));
}

TEST(SnapshotFile, UniqueNamesNeverReplaceAPhoto) {
    QTemporaryDir dir;
    const QDateTime time(QDate(2027, 1, 4), QTime(9, 30, 15));
    const QString first = uniqueSnapshotPath(dir.path(), time);
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("Duoscope 2027-01-04 09.30.15.mpo"));
    ASSERT_EQ(writeSnapshotFile(first, SnapshotFormat::Mpo, kLeft, kRight), QString());
    const QString second = uniqueSnapshotPath(dir.path(), time);
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("Duoscope 2027-01-04 09.30.15 2.mpo"));
}

} // namespace

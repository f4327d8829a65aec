// MPO files built here from two known JPEGs, broken ones, and side-by-side
// pictures, read the way the viewers read them.
#include "common/mpo_reader.h"
#include "common/stereo_photo.h"
#include "mpo_builder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <cstdint>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace mpo_testing;

// The two eyes differ strongly in red and blue, so swapped eyes cannot pass near()'s tolerance.
// Thumbnails are green, a third colour that matches neither.
const QColor kLeft(220, 30, 30);
const QColor kRight(30, 40, 210);
const QSize kSize(64, 48);

// Each channel is judged on its own: 10 steps off in all three still passes, 11 in a single one
// fails.
bool near(QColor actual, QColor expected) {
    // JPEG keeps flat colours within a few steps.
    return std::abs(actual.red() - expected.red()) <= 10 &&
           std::abs(actual.green() - expected.green()) <= 10 &&
           std::abs(actual.blue() - expected.blue()) <= 10;
}

// The file is closed, and so flushed, when this returns; the reader then finds all the bytes under
// the returned path. The check is an EXPECT because gtest's ASSERT macros need a function that
// returns void.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Checks the size first, then samples both halves near their outer edges and near the seam. With
// 64 x 48 eyes the columns are 3 and 62 for the left, 65 and 125 for the right, in rows 1, 24 and
// 46. A seam shifted by a few pixels therefore fails, not only a swap. The ASSERTs leave just this
// helper; the calling test goes on.
void expectLeftThenRight(const StereoPhoto& photo) {
    ASSERT_TRUE(photo.ok()) << photo.error.toStdString();
    ASSERT_EQ(photo.sideBySide.size(), QSize(2 * kSize.width(), kSize.height()));
    for (int y : {1, kSize.height() / 2, kSize.height() - 2}) {
        EXPECT_TRUE(near(photo.sideBySide.pixelColor(3, y), kLeft)) << "left half, row " << y;
        EXPECT_TRUE(near(photo.sideBySide.pixelColor(kSize.width() - 2, y), kLeft)) << "left half, row " << y;
        EXPECT_TRUE(near(photo.sideBySide.pixelColor(kSize.width() + 1, y), kRight))
            << "right half, row " << y;
        EXPECT_TRUE(near(photo.sideBySide.pixelColor(2 * kSize.width() - 3, y), kRight))
            << "right half, row " << y;
    }
}

// One way of laying out a valid file. The name becomes the test's suffix, so it may hold only
// letters, digits and underscores.
struct GoodCase {
    const char* name;
    MpoLayout layout;
    bool thumbnail;
};

class GoodMpo : public testing::TestWithParam<GoodCase> {};

} // namespace

// Splits the file in memory, then decodes it once from bytes and once from disk, so that both ways
// in must agree on which eye is which.
TEST_P(GoodMpo, FirstImageIsTheLeftEyeAndSecondTheRight) {
    QByteArray first = solidJpeg(kLeft, kSize);
    if (GetParam().thumbnail) // a thumbnail of the other colour, which must not pass for the second image
        first = jpegWithThumbnail(first, solidJpeg(Qt::green, QSize(8, 8)));
    const QByteArray second = solidJpeg(kRight, kSize);
    const QByteArray mpo = buildMpo(first, second, GetParam().layout);

    const MpoImages parts = splitMpo(mpo);
    ASSERT_TRUE(parts.ok()) << parts.error.toStdString();
    // Byte for byte the JPEG that went in. Together with the sizes adding up to the whole file,
    // this means the first part ends exactly where the second begins, with no byte lost or shared.
    EXPECT_EQ(parts.second.toByteArray(), second);
    EXPECT_EQ(parts.first.size() + parts.second.size(), mpo.size());

    expectLeftThenRight(decodeMpoPhoto(mpo));
    QTemporaryDir dir;
    // The upper-case suffix also checks that the file is recognised as an MPO whatever its case.
    expectLeftThenRight(readStereoPhoto(writeFile(dir, QStringLiteral("pair.MPO"), mpo)));
}

// Covers both byte orders, an index that claims three images where the file has two, and files
// without an index, where the second image has to be found from the JPEG data. The thumbnail cases
// put a complete JPEG inside the first image, which a plain search for the next start-of-image
// marker would take for the right eye.
INSTANTIATE_TEST_SUITE_P(Layouts, GoodMpo,
                         testing::Values(GoodCase{"LittleEndianIndex", {}, false},
                                         GoodCase{"BigEndianIndex", {.bigEndian = true}, false},
                                         GoodCase{"IndexOfThreeImages", {.listedImages = 3}, false},
                                         GoodCase{"IndexAndThumbnail", {}, true},
                                         GoodCase{"NoIndexNextImage", {.index = false}, false},
                                         GoodCase{"NoIndexThumbnailSkipped", {.index = false}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// A damaged file and a part of the error it must give. The messages are matched as substrings, so
// the wording around them may change.
struct BrokenCase {
    const char* name;
    QByteArray file;
    const char* message;
    // What reading it from a file says, when the file is refused before it is split.
    const char* fileMessage = nullptr;
};

class BrokenMpo : public testing::TestWithParam<BrokenCase> {};

// The same two colours and sizes each time, so a case can call this once for the bytes and again
// for their length.
QByteArray goodMpo(const MpoLayout& layout = {}) {
    return buildMpo(solidJpeg(kLeft, kSize), solidJpeg(kRight, kSize), layout);
}

// The size must not exceed that of bytes, as QByteArray::first requires.
QByteArray cut(const QByteArray& bytes, qsizetype size) {
    return bytes.first(size);
}

// The index's first IFD offset, damaged so that it points past the index.
QByteArray damagedIfdOffset() {
    // Byte 14 fits an index segment right after the start-of-image marker: 2 bytes of marker, 2 of
    // segment marker, 2 of length, 4 of "MPF" with its null, 4 of TIFF byte order and magic
    // number. The default layout is little-endian, so this is the offset's lowest byte and the
    // offset becomes at least 240. If the builder places the index elsewhere, this number must
    // change with it.
    QByteArray bytes = goodMpo();
    bytes[14] = char(0xF0);
    return bytes;
}

} // namespace

// Runs each damaged file through the splitter and then through the file reader. Both must fail
// with a reason and hand out no image data, not even the eye that might still be intact.
TEST_P(BrokenMpo, FailsWithAMessageAndNoPair) {
    const MpoImages parts = splitMpo(GetParam().file);
    EXPECT_FALSE(parts.ok());
    EXPECT_TRUE(parts.error.contains(QLatin1String(GetParam().message))) << parts.error.toStdString();
    EXPECT_TRUE(parts.first.isEmpty() && parts.second.isEmpty());

    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("broken.mpo"), GetParam().file);
    const StereoPhoto photo = readStereoPhoto(path);
    EXPECT_FALSE(photo.ok());
    EXPECT_TRUE(photo.sideBySide.isNull());
    EXPECT_TRUE(photo.error.contains(path)) << "the message names the file: " << photo.error.toStdString();
    // Without a message of its own for the file, a case expects the splitter's reason to come
    // through the file reader unchanged. The empty file has one, as it is turned down before any
    // splitting.
    const char* fileMessage = GetParam().fileMessage ? GetParam().fileMessage : GetParam().message;
    EXPECT_TRUE(photo.error.contains(QLatin1String(fileMessage))) << photo.error.toStdString();
}

// The cuts fall in the second image, in the first and inside the index. A shift of 100000 puts the
// second image far past the end of these small files; -100000 takes the offset below zero, which
// an unsigned field stores as a huge value. A shift of -7 stays inside the file but lands in the
// tail of the first image, so the range check alone cannot catch it.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenMpo,
    testing::Values(
        BrokenCase{"TruncatedInSecondImage", cut(goodMpo(), goodMpo().size() * 3 / 4), "truncated"},
        BrokenCase{"TruncatedWithoutIndex",
                   cut(goodMpo({.index = false}), goodMpo({.index = false}).size() - 40), "truncated"},
        BrokenCase{"TruncatedInFirstImage", cut(goodMpo(), 300), "truncated"},
        BrokenCase{"TruncatedInIndex", cut(goodMpo(), 30), "truncated"},
        BrokenCase{"OffsetPastTheEnd", goodMpo({.secondOffsetShift = 100000}), "outside"},
        BrokenCase{"OffsetWrapsAround", goodMpo({.secondOffsetShift = -100000}), "outside"},
        BrokenCase{"OffsetNotAtAnImage", goodMpo({.secondOffsetShift = -7}), "no JPEG image starts"},
        BrokenCase{"IndexOfOneImage", goodMpo({.listedImages = 1}), "only one image"},
        BrokenCase{"IndexPointsOutsideItself", damagedIfdOffset(), "MP index"},
        BrokenCase{"OneImageNoIndex", solidJpeg(kLeft, kSize), "only one image"},
        BrokenCase{"Empty", QByteArray(), "no start-of-image", "an empty file"},
        BrokenCase{"NotAJpeg", QByteArray("\x89PNG\r\n\x1a\n", 8), "no start-of-image"}),
    [](const auto& info) { return std::string(info.param.name); });

// Keeps the committed corpus and the reader in step: a file added there must be refused by
// readStereoPhoto if it has a photo suffix, and by splitMpo whatever its suffix.
TEST(BrokenMpoCorpus, EveryCommittedBrokenFileFailsWithAMessage) {
    const QDir corpus(QStringLiteral(DUOSCOPE_BROKEN_CORPUS_DIR));
    // Side-by-side pictures go through the same reader.
    const QStringList files = corpus.entryList(
        {QStringLiteral("*.mpo"), QStringLiteral("*.jpg"), QStringLiteral("*.png")}, QDir::Files);
    // Without this, a wrong or empty folder would leave the loops nothing to check and the test
    // would pass.
    ASSERT_GE(files.filter(QStringLiteral(".mpo")).size(), 3)
        << "broken MPO files in " << corpus.path().toStdString();
    for (const QString& name : files) {
        const StereoPhoto photo = readStereoPhoto(corpus.filePath(name));
        EXPECT_FALSE(photo.ok()) << name.toStdString();
        EXPECT_FALSE(photo.error.isEmpty()) << name.toStdString();
    }
    // Every other broken file of the corpus, as bytes: no crash, no pair.
    for (const QString& name : corpus.entryList(QDir::Files)) {
        // This list is not filtered by suffix, so the photo files from above are split here again
        // as raw bytes.
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(splitMpo(file.readAll()).ok()) << name.toStdString();
    }
}

// A picture that already holds both eyes keeps its halves in place: what is left in the file is
// left in the result.
TEST(SideBySidePhoto, PngAndJpegAreTakenAsTheyAre) {
    // The seam at x = 64 lies on a JPEG block boundary, as a multiple of 8 and 16, so no block of
    // the JPEG mixes both colours.
    QImage picture(2 * kSize.width(), kSize.height(), QImage::Format_RGB32);
    picture.fill(kLeft);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = kSize.width(); x < picture.width(); ++x)
            picture.setPixelColor(x, y, kRight);
    QTemporaryDir dir;
    for (const char* name : {"pair.png", "pair.JPG"}) {
        const QString path = dir.filePath(QLatin1String(name));
        // With no format given, Qt chooses the encoder from the suffix. Quality 95 keeps the
        // JPEG's colours within near()'s tolerance and means little to the PNG.
        ASSERT_TRUE(picture.save(path, nullptr, 95));
        SCOPED_TRACE(name);
        expectLeftThenRight(readStereoPhoto(path));
    }
}

// Covers a missing file for either kind of reader, a PNG signature followed by 7 bytes of text,
// and a JPEG that has lost its last 20 bytes.
TEST(SideBySidePhoto, MissingAndBrokenPicturesFailWithAMessage) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.png"));
    const QString broken =
        writeFile(dir, QStringLiteral("broken.png"), QByteArray("\x89PNG\r\n\x1a\nnothing", 15));
    const QString missingMpo = dir.filePath(QStringLiteral("missing.mpo"));
    // Cut inside its image data: a decoder would fill the rest with grey.
    const QString truncatedJpeg =
        writeFile(dir, QStringLiteral("truncated.jpg"), solidJpeg(kLeft, kSize).chopped(20));
    for (const QString& path : {missing, broken, missingMpo, truncatedJpeg}) {
        const StereoPhoto photo = readStereoPhoto(path);
        EXPECT_FALSE(photo.ok()) << path.toStdString();
        EXPECT_TRUE(photo.error.startsWith(QStringLiteral("Could not open the photo \"%1\": ").arg(path)))
            << photo.error.toStdString();
        // More than three characters must follow the prefix, so a message with an empty reason
        // fails.
        EXPECT_GT(photo.error.size(),
                  QStringLiteral("Could not open the photo \"%1\": ").arg(path).size() + 3);
    }
}

// Only the last suffix decides, in either case: "d.mpo.txt" is a text file.
TEST(SideBySidePhoto, FileNamesByExtension) {
    for (const char* name : {"a.mpo", "b.MPO", "c.jpg", "d.jpeg", "e.PNG"})
        EXPECT_TRUE(isStereoPhotoFile(QLatin1String(name))) << name;
    for (const char* name : {"a.obj", "b.glb", "c", "d.mpo.txt"})
        EXPECT_FALSE(isStereoPhotoFile(QLatin1String(name))) << name;
}

namespace {

// The CRC-32 that PNG chunks carry, worked out bit by bit: the register starts as all ones, shifts
// right and is inverted at the end. A decoder may reject a chunk with a wrong sum before it looks
// at the declared size, and the size limit would go untested.
std::uint32_t crc32(const QByteArray& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        // The cast matters where char is signed: 0x89 would otherwise widen to 0xFFFFFF89 and
        // spoil the upper bits.
        crc ^= std::uint8_t(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores its numbers with the highest byte first: 30000 is 0x7530 and becomes 00 00 75 30.
QByteArray bigEndian(std::uint32_t value) {
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

// The length counts the data alone, while the checksum covers type and data but not the length.
QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    return bigEndian(std::uint32_t(data.size())) + type + data + bigEndian(crc32(type + data));
}

// A PNG of a few dozen bytes whose header declares `size` pixels of RGBA.
QByteArray pngDeclaring(QSize size) {
    // Width and height take 4 bytes each and the remaining fields 5, which makes the 13 bytes an
    // IHDR chunk must have.
    const QByteArray header = bigEndian(std::uint32_t(size.width())) +
                              bigEndian(std::uint32_t(size.height())) + QByteArray("\x08\x06\x00\x00\x00", 5);
    // One zlib block of nothing: the rows never come.
    const QByteArray data("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", data) +
           pngChunk("IEND", {});
}

} // namespace

// With Qt's own, process-wide limit lifted (as QT_IMAGEIO_MAXALLOC=0 or any
// other reader's setting would), the photo reader's own limit still refuses,
// before anything is allocated.
TEST(PhotoDecodingLimit, HoldsWithQtsOwnLimitLifted) {
    // The limit belongs to the whole process, so it is kept here and put back at the end for the
    // tests that follow.
    const int previous = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(0);
    ASSERT_EQ(QImageReader::allocationLimit(), 0);
    QTemporaryDir dir;
    // At 4 bytes a pixel this declares 30000 x 30000 x 4 = 3.6 billion bytes, from a file of a few
    // dozen.
    const QString bomb = writeFile(dir, QStringLiteral("bomb.png"), pngDeclaring(QSize(30000, 30000)));
    const StereoPhoto photo = readStereoPhoto(bomb);
    EXPECT_FALSE(photo.ok());
    EXPECT_TRUE(photo.sideBySide.isNull());
    EXPECT_TRUE(photo.error.contains(QStringLiteral("too large to decode (30000 x 30000 pixels")))
        << photo.error.toStdString();
    // The checks after the read are EXPECTs, so a failed one still gets as far as this line.
    QImageReader::setAllocationLimit(previous);
}

// A picture larger than the GPU's largest texture is decoded smaller, with its
// shape and its halves where they were.
TEST(PhotoDecodingLimit, LargerPicturesAreScaledToTheLargestSide) {
    QImage picture(256, 64, QImage::Format_RGB32);
    picture.fill(kLeft);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 128; x < picture.width(); ++x)
            picture.setPixelColor(x, y, kRight);
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("wide.png"));
    const QString jpeg = dir.filePath(QStringLiteral("wide.jpg"));
    ASSERT_TRUE(picture.save(png));
    ASSERT_TRUE(picture.save(jpeg, nullptr, 95));
    for (const QString& path : {png, jpeg}) {
        SCOPED_TRACE(path.toStdString());
        // A largest side of 64 scales 256 x 64 by a quarter to 64 x 16. The seam moves from 128 to
        // 32, and the samples at x = 8 and 56 sit well inside their halves, away from blending at
        // the seam.
        const StereoPhoto photo = readStereoPhoto(path, 64);
        ASSERT_TRUE(photo.ok()) << photo.error.toStdString();
        EXPECT_EQ(photo.sideBySide.size(), QSize(64, 16));
        EXPECT_TRUE(near(photo.sideBySide.pixelColor(8, 8), kLeft));
        EXPECT_TRUE(near(photo.sideBySide.pixelColor(56, 8), kRight));
    }

    // An MPO's eyes end up side by side: each gets half of the largest side.
    const QString mpo = writeFile(dir, QStringLiteral("pair.mpo"), goodMpo());
    // Each 64 x 48 eye may be 32 wide, so it shrinks to 32 x 24 and the pair is 64 x 24. Limiting
    // each eye to 64 instead would give a pair 128 wide, over the limit.
    const StereoPhoto pair = readStereoPhoto(mpo, 64);
    ASSERT_TRUE(pair.ok()) << pair.error.toStdString();
    EXPECT_EQ(pair.sideBySide.size(), QSize(64, 24));
    EXPECT_TRUE(near(pair.sideBySide.pixelColor(8, 12), kLeft));
    EXPECT_TRUE(near(pair.sideBySide.pixelColor(56, 12), kRight));
}

// Special files a photo may be named as: each refused with its reason, at once.
TEST(SideBySidePhoto, SpecialFilesAreRefused) {
    // All three names carry a photo suffix, so the refusal has to come from the kind of file and
    // not from its name.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.jpg"));
    // Opening a pipe for reading normally waits for a writer, and none ever comes here: a reader
    // that opens before it checks would hang the test.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString zero = dir.filePath(QStringLiteral("zero.mpo"));
    // Reached through a link, so the reader must judge the link's target. Reading /dev/zero to its
    // end would never finish.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString folder = dir.filePath(QStringLiteral("folder.png"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const struct {
        QString path;
        const char* reason;
    } cases[] = {{fifo, "a pipe, not a regular file"},
                 {zero, "a device, not a regular file"},
                 {folder, "a folder, not a file"}};
    for (const auto& c : cases) {
        const StereoPhoto photo = readStereoPhoto(c.path);
        EXPECT_FALSE(photo.ok());
        EXPECT_TRUE(photo.error.contains(QLatin1String(c.reason))) << photo.error.toStdString();
    }
}

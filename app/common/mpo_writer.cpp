#include "common/mpo_writer.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>
#include <array>
#include <cstdint>

namespace {

constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kSoi = 0xD8;
constexpr uint8_t kEoi = 0xD9;
constexpr uint8_t kApp0 = 0xE0;
constexpr uint8_t kApp1 = 0xE1;
constexpr uint8_t kApp2 = 0xE2;

// The MP index IFD's tags.
constexpr uint16_t kMpfVersionTag = 0xB000;
constexpr uint16_t kNumberOfImagesTag = 0xB001;
constexpr uint16_t kMpEntryTag = 0xB002;
constexpr uint16_t kTypeLong = 4;
constexpr uint16_t kTypeUndefined = 7;
// Individual image attributes: the representative image flag (bit 29), JPEG
// data (bits 24-26 zero) and the multi-frame disparity type.
constexpr uint32_t kRepresentativeImage = 0x20000000;
constexpr uint32_t kDisparityImage = 0x020002;
constexpr int kImages = 2;
constexpr int kMpEntryBytes = 16;

// The MPF segment's payload after the marker and its length: "MPF\0", a
// big-endian TIFF header, the index IFD (three entries, no next IFD) and the
// MP entries it points to. Offsets count from the TIFF header.
constexpr int kIfdEntries = 3;
constexpr int kIfdOffset = 8;
constexpr int kIfdBytes = 2 + kIfdEntries * 12 + 4;
constexpr int kEntriesOffset = kIfdOffset + kIfdBytes;
constexpr int kTiffBytes = kEntriesOffset + kImages * kMpEntryBytes;
constexpr int kPayloadBytes = 4 + kTiffBytes;
// Marker, length and payload.
constexpr int kSegmentBytes = 2 + 2 + kPayloadBytes;
// From the first image's start to its TIFF header: the segment sits at
// `insertAt`, its TIFF header 8 bytes into it (marker, length, "MPF\0").
constexpr int kTiffInSegment = 8;

void put16(QByteArray& out, uint16_t value) {
    out.append(char(value >> 8)).append(char(value & 0xFF));
}

void put32(QByteArray& out, uint32_t value) {
    put16(out, uint16_t(value >> 16));
    put16(out, uint16_t(value & 0xFFFF));
}

void putEntry(QByteArray& out, uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    put16(out, tag);
    put16(out, type);
    put32(out, count);
    put32(out, value);
}

bool isJpegStream(QByteArrayView jpeg) {
    return jpeg.size() >= 4 && uint8_t(jpeg[0]) == kMarker && uint8_t(jpeg[1]) == kSoi &&
           uint8_t(jpeg[jpeg.size() - 2]) == kMarker && uint8_t(jpeg[jpeg.size() - 1]) == kEoi;
}

// Where the index segment goes: after the APP0 (JFIF) and APP1 (Exif)
// segments that readers expect first.
qsizetype insertionPoint(QByteArrayView jpeg) {
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uint8_t(jpeg[at]) == kMarker &&
           (uint8_t(jpeg[at + 1]) == kApp0 || uint8_t(jpeg[at + 1]) == kApp1)) {
        const qsizetype length = (qsizetype(uint8_t(jpeg[at + 2])) << 8) | uint8_t(jpeg[at + 3]);
        if (length < 2 || at + 2 + length > jpeg.size())
            break;
        at += 2 + length;
    }
    return at;
}

QByteArray mpfSegment(uint32_t firstSize, uint32_t secondSize, uint32_t secondOffset) {
    QByteArray segment;
    segment.reserve(kSegmentBytes);
    segment.append(char(kMarker)).append(char(kApp2));
    put16(segment, uint16_t(2 + kPayloadBytes));
    segment.append("MPF", 4); // with its terminating zero
    segment.append("MM\0\x2A", 4);
    put32(segment, kIfdOffset);
    put16(segment, kIfdEntries);
    // The version is four bytes held in the entry itself: "0100".
    put16(segment, kMpfVersionTag);
    put16(segment, kTypeUndefined);
    put32(segment, 4);
    segment.append("0100", 4);
    putEntry(segment, kNumberOfImagesTag, kTypeLong, 1, kImages);
    putEntry(segment, kMpEntryTag, kTypeUndefined, kImages * kMpEntryBytes, kEntriesOffset);
    put32(segment, 0); // no attribute IFD follows
    // First image: representative, at offset 0 by definition.
    put32(segment, kRepresentativeImage | kDisparityImage);
    put32(segment, firstSize);
    put32(segment, 0);
    put16(segment, 0);
    put16(segment, 0);
    put32(segment, kDisparityImage);
    put32(segment, secondSize);
    put32(segment, secondOffset);
    put16(segment, 0);
    put16(segment, 0);
    return segment;
}

} // namespace

QByteArray mpoFromJpegs(QByteArrayView first, QByteArrayView second) {
    if (!isJpegStream(first) || !isJpegStream(second))
        return {};
    const qsizetype insertAt = insertionPoint(first);
    const qsizetype firstSize = first.size() + kSegmentBytes;
    // The second image's offset counts from the first image's TIFF header.
    const qsizetype secondOffset = firstSize - (insertAt + kTiffInSegment);
    QByteArray file;
    file.reserve(firstSize + second.size());
    file.append(first.first(insertAt));
    file.append(mpfSegment(uint32_t(firstSize), uint32_t(second.size()), uint32_t(secondOffset)));
    file.append(first.sliced(insertAt));
    file.append(second);
    return file;
}

QByteArray encodeJpeg(const QImage& image, int quality, QString* error) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (image.isNull() || !writer.write(image.convertToFormat(QImage::Format_RGB32))) {
        if (error)
            *error = image.isNull() ? QStringLiteral("there is no picture") : writer.errorString();
        return {};
    }
    return bytes;
}

QByteArray encodeStereoMpo(const QImage& left, const QImage& right, QString* error) {
    const QByteArray first = encodeJpeg(left, kStereoJpegQuality, error);
    if (first.isEmpty())
        return {};
    const QByteArray second = encodeJpeg(right, kStereoJpegQuality, error);
    if (second.isEmpty())
        return {};
    QByteArray file = mpoFromJpegs(first, second);
    if (file.isEmpty() && error)
        *error = QStringLiteral("the JPEG encoder wrote no complete image");
    return file;
}

QByteArray encodeStereoJps(const QImage& left, const QImage& right, QString* error) {
    if (left.isNull() || right.isNull() || left.size() != right.size()) {
        if (error)
            *error = QStringLiteral("the two eyes' pictures differ in size");
        return {};
    }
    QImage pair(left.width() * 2, left.height(), QImage::Format_RGB32);
    QPainter painter(&pair);
    painter.drawImage(0, 0, right);
    painter.drawImage(left.width(), 0, left);
    painter.end();
    return encodeJpeg(pair, kStereoJpegQuality, error);
}

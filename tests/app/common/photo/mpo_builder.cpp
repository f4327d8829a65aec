/*
 * Builds small JPEG and multi-picture files in memory as input for tests. buildMpo joins two JPEGs
 * and, if the layout asks for it, inserts an index segment into the first one. The index stores
 * the first image's size, which includes the index itself, so the segment is built twice. The put
 * functions write its numbers in either byte order, while the JPEG segment lengths around it stay
 * big-endian.
 */
#include "mpo_builder.h"

#include <QBuffer>
#include <QImage>

namespace mpo_testing {

namespace {

// Where the MP index's offsets count from: just past SOI (2), the APP2
// marker and length (4) and "MPF\0" (4).
constexpr qint64 kIndexBase = 10;

// Writes the low 16 bits of the value and drops the rest.
void put16(QByteArray& out, quint32 value, bool bigEndian) {
    const char bytes[2] = {char(value & 0xFF), char(value >> 8 & 0xFF)};
    if (bigEndian)
        out.append(bytes[1]).append(bytes[0]);
    else
        out.append(bytes[0]).append(bytes[1]);
}

void put32(QByteArray& out, quint32 value, bool bigEndian) {
    // The halves are ordered here and the bytes within each half by put16: 0x12345678 becomes 12
    // 34 56 78 in big-endian and 78 56 34 12 in little-endian.
    put16(out, bigEndian ? value >> 16 : value & 0xFFFF, bigEndian);
    put16(out, bigEndian ? value & 0xFFFF : value >> 16, bigEndian);
}

void putIfdEntry(QByteArray& out, quint16 tag, quint16 type, quint32 count, quint32 value, bool bigEndian) {
    put16(out, tag, bigEndian);
    put16(out, type, bigEndian);
    put32(out, count, bigEndian);
    put32(out, value, bigEndian);
}

// An APP2 "MPF" segment whose entries give `sizes` at `offsets`.
QByteArray mpfSegment(const QList<quint32>& sizes, const QList<quint32>& offsets, bool bigEndian) {
    constexpr quint16 kUndefined = 7;
    constexpr quint16 kLong = 4;
    constexpr quint32 kIfdOffset = 8;
    constexpr quint32 kEntries = 3;
    // Counted from the TIFF header: 8 + 2 + 36 + 4 = 50, right behind the directory.
    const quint32 tableOffset = kIfdOffset + 2 + kEntries * 12 + 4;
    QByteArray tiff = bigEndian ? QByteArray("MM\0\x2A", 4) : QByteArray("II\x2A\0", 4);
    put32(tiff, kIfdOffset, bigEndian);
    put16(tiff, kEntries, bigEndian);
    // The version is text, so its bytes must read 30 31 30 30 in both orders; the two constants
    // cancel the swapping.
    putIfdEntry(tiff, 0xB000, kUndefined, 4, bigEndian ? 0x30313030 : 0x30303130, bigEndian); // "0100"
    putIfdEntry(tiff, 0xB001, kLong, 1, quint32(sizes.size()), bigEndian);
    putIfdEntry(tiff, 0xB002, kUndefined, quint32(16 * sizes.size()), tableOffset, bigEndian);
    put32(tiff, 0, bigEndian); // no next IFD
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        put32(tiff, i == 0 ? 0x20030000 : 0x00020002, bigEndian); // base image, then a disparity image
        put32(tiff, sizes[i], bigEndian);
        put32(tiff, offsets[i], bigEndian);
        put32(tiff, 0, bigEndian); // no dependent images
    }
    QByteArray segment("\xFF\xE2", 2);
    // A segment length counts its own two bytes but not the marker. With two images the TIFF part
    // is 50 + 32 = 82 bytes, the length 88 and the whole segment 90.
    const qsizetype length = 2 + 4 + tiff.size();
    segment.append(char(length >> 8)).append(char(length & 0xFF));
    return segment + QByteArray("MPF\0", 4) + tiff;
}

} // namespace

QByteArray solidJpeg(QColor color, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}

QByteArray jpegWithThumbnail(const QByteArray& jpeg, const QByteArray& thumbnail) {
    QByteArray app1("\xFF\xE1", 2);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + thumbnail;
    // The length field has 16 bits, which leaves room for a thumbnail of at most 65527 bytes.
    const qsizetype length = 2 + payload.size();
    app1.append(char(length >> 8)).append(char(length & 0xFF)).append(payload);
    return jpeg.first(2) + app1 + jpeg.sliced(2);
}

QByteArray buildMpo(const QByteArray& first, const QByteArray& second, const MpoLayout& layout) {
    if (!layout.index)
        return first + second;
    QList<quint32> sizes;
    QList<quint32> offsets;
    // The segment's size does not depend on the values in it: build it once to
    // learn the first image's final size.
    const auto segmentFor = [&](quint32 firstSize) {
        // Both lists start afresh, so a second call does not add to the first. Entries beyond the
        // second repeat the same image.
        sizes = {firstSize};
        offsets = {0};
        for (int i = 1; i < layout.listedImages; ++i) {
            sizes.append(quint32(second.size()));
            offsets.append(quint32(qint64(firstSize) - kIndexBase + layout.secondOffsetShift));
        }
        return mpfSegment(sizes, offsets, layout.bigEndian);
    };
    const quint32 firstSize = quint32(first.size() + segmentFor(0).size());
    // With a first image of 1000 bytes and two entries, the final size is 1090 and the stored
    // offset 1080, plus any shift. The index must directly follow SOI, or kIndexBase would not
    // hold.
    const QByteArray withIndex = first.first(2) + segmentFor(firstSize) + first.sliced(2);
    return withIndex + second;
}

} // namespace mpo_testing

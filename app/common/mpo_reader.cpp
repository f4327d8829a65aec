#include "common/mpo_reader.h"

#include <cstdint>
#include <optional>

namespace {

constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kApp2 = 0xE2;
// Tags of the MP index IFD.
constexpr uint16_t kNumberOfImagesTag = 0xB001;
constexpr uint16_t kMpEntryTag = 0xB002;
constexpr qsizetype kMpEntrySize = 16;
constexpr qsizetype kIfdEntrySize = 12;

uint8_t byteAt(QByteArrayView bytes, qsizetype at) {
    return static_cast<uint8_t>(bytes[at]);
}

bool startsImage(QByteArrayView bytes, qsizetype at) {
    return at >= 0 && at + 2 <= bytes.size() && byteAt(bytes, at) == kMarker &&
           byteAt(bytes, at + 1) == kStartOfImage;
}

// Where the JPEG stream that starts at `start` ends (just past its
// end-of-image marker), walking its segments and the entropy-coded data after
// each scan. Walking instead of searching for the next start-of-image marker
// keeps the thumbnails inside EXIF segments from passing for the second image.
struct StreamEnd {
    qsizetype end = -1;
    // The MPF segment's payload (after "MPF\0"), as offsets into the bytes.
    qsizetype mpfStart = -1;
    qsizetype mpfSize = 0;
    QString error;
};

StreamEnd walkJpeg(QByteArrayView bytes, qsizetype start, const QString& which) {
    StreamEnd result;
    const auto truncated = [&] {
        result.error = QStringLiteral("the file is truncated: it ends inside the %1").arg(which);
        return result;
    };
    qsizetype pos = start + 2;
    while (true) {
        if (pos + 2 > bytes.size())
            return truncated();
        if (byteAt(bytes, pos) != kMarker) {
            result.error =
                QStringLiteral("the %1 is damaged: no segment marker at byte %2").arg(which).arg(pos);
            return result;
        }
        const uint8_t marker = byteAt(bytes, pos + 1);
        if (marker == kMarker) { // fill byte before a marker
            ++pos;
            continue;
        }
        if (marker == kEndOfImage) {
            result.end = pos + 2;
            return result;
        }
        // Markers without a length: TEM, RST0-7 and a stray start-of-image.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= kStartOfImage)) {
            pos += 2;
            continue;
        }
        if (pos + 4 > bytes.size())
            return truncated();
        const qsizetype length = (qsizetype(byteAt(bytes, pos + 2)) << 8) | byteAt(bytes, pos + 3);
        if (length < 2) {
            result.error = QStringLiteral("the %1 is damaged: a segment at byte %2 has a length below 2")
                               .arg(which)
                               .arg(pos);
            return result;
        }
        const qsizetype segmentEnd = pos + 2 + length;
        if (segmentEnd > bytes.size())
            return truncated();
        const qsizetype payload = pos + 4;
        if (marker == kApp2 && result.mpfStart < 0 && length >= 6 &&
            bytes.sliced(payload, 4) == QByteArrayView("MPF\0", 4)) {
            result.mpfStart = payload + 4;
            result.mpfSize = segmentEnd - result.mpfStart;
        }
        pos = segmentEnd;
        if (marker != kStartOfScan)
            continue;
        // Entropy-coded data runs to the next marker that is neither a stuffed
        // zero nor a restart marker.
        while (true) {
            if (pos + 2 > bytes.size())
                return truncated();
            if (byteAt(bytes, pos) != kMarker) {
                ++pos;
                continue;
            }
            const uint8_t next = byteAt(bytes, pos + 1);
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                pos += 2;
            else if (next == kMarker)
                ++pos;
            else
                break;
        }
    }
}

// Reads the TIFF-structured MP index: a byte-order mark ("II" little endian,
// "MM" big endian), the offset of the first IFD, and in it the MP entry table.
class MpIndex {
public:
    MpIndex(QByteArrayView index)
        : m_index(index) {}

    // The offset (from the byte-order mark) and size of image `n` (0-based); an
    // error when the index itself is damaged. No value and no error when the
    // index lists no images at all.
    struct Entry {
        qint64 offset = 0;
        qint64 size = 0;
    };
    std::optional<Entry> entry(int n, QString& error) {
        if (m_index.size() < 8) {
            error = QStringLiteral("the MP index is truncated");
            return {};
        }
        const QByteArrayView order = m_index.first(4);
        if (order == QByteArrayView("II\x2A\0", 4))
            m_bigEndian = false;
        else if (order == QByteArrayView("MM\0\x2A", 4))
            m_bigEndian = true;
        else {
            error = QStringLiteral("the MP index has no valid byte-order mark");
            return {};
        }
        const qint64 ifd = read32(4);
        if (ifd < 8 || ifd + 2 > m_index.size()) {
            error = QStringLiteral("the MP index points outside itself (IFD offset %1)").arg(ifd);
            return {};
        }
        const qint64 count = read16(ifd);
        if (ifd + 2 + count * kIfdEntrySize > m_index.size()) {
            error = QStringLiteral("the MP index is truncated");
            return {};
        }
        qint64 images = -1;
        qint64 tableOffset = -1;
        qint64 tableSize = 0;
        for (qint64 i = 0; i < count; ++i) {
            const qint64 at = ifd + 2 + i * kIfdEntrySize;
            const uint16_t tag = read16(at);
            if (tag == kNumberOfImagesTag)
                images = read32(at + 8);
            else if (tag == kMpEntryTag) {
                tableSize = read32(at + 4);
                tableOffset = read32(at + 8);
            }
        }
        if (tableOffset < 0)
            return {};
        if (tableOffset + tableSize > m_index.size()) {
            error = QStringLiteral("the MP index is truncated: its image table runs past it");
            return {};
        }
        const qint64 listed = tableSize / kMpEntrySize;
        if ((images >= 0 && n >= images) || n >= listed) {
            error = QStringLiteral("the file holds only one image");
            return {};
        }
        const qint64 at = tableOffset + n * kMpEntrySize;
        return Entry{.offset = read32(at + 8), .size = read32(at + 4)};
    }

private:
    // Callers have checked that the bytes lie inside the index.
    uint16_t read16(qint64 at) const {
        const auto b0 = uint16_t(uint8_t(m_index[at]));
        const auto b1 = uint16_t(uint8_t(m_index[at + 1]));
        return m_bigEndian ? uint16_t(b0 << 8 | b1) : uint16_t(b1 << 8 | b0);
    }
    uint32_t read32(qint64 at) const {
        const uint32_t high = read16(m_bigEndian ? at : at + 2);
        const uint32_t low = read16(m_bigEndian ? at + 2 : at);
        return high << 16 | low;
    }

    QByteArrayView m_index;
    bool m_bigEndian = false;
};

MpoImages failure(QString error) {
    MpoImages images;
    images.error = std::move(error);
    return images;
}

} // namespace

MpoImages splitMpo(QByteArrayView file) {
    if (!startsImage(file, 0))
        return failure(QStringLiteral("not a JPEG or MPO file (no start-of-image marker)"));
    const StreamEnd first = walkJpeg(file, 0, QStringLiteral("first image"));
    if (!first.error.isEmpty())
        return failure(first.error);

    qsizetype secondStart = -1;
    qsizetype secondLimit = file.size();
    if (first.mpfStart >= 0) {
        QString error;
        const auto entry = MpIndex(file.sliced(first.mpfStart, first.mpfSize)).entry(1, error);
        if (!error.isEmpty())
            return failure(error);
        if (entry) {
            // Offsets count from the index's byte-order mark.
            const qint64 start = qint64(first.mpfStart) + entry->offset;
            if (entry->offset == 0)
                return failure(QStringLiteral("the MP index puts the second image where the first one is"));
            if (start >= file.size())
                return failure(QStringLiteral("the MP index puts the second image at byte %1, outside the "
                                              "%2-byte file")
                                   .arg(start)
                                   .arg(file.size()));
            if (start + entry->size > file.size())
                return failure(QStringLiteral("the file is truncated: the MP index gives the second image "
                                              "%1 bytes from byte %2, but the file ends at byte %3")
                                   .arg(entry->size)
                                   .arg(start)
                                   .arg(file.size()));
            if (!startsImage(file, start))
                return failure(
                    QStringLiteral(
                        "the MP index puts the second image at byte %1, where no JPEG image starts")
                        .arg(start));
            secondStart = qsizetype(start);
            secondLimit = qsizetype(start + entry->size);
        }
    }
    if (secondStart < 0) {
        // No index: the second image is the next one after the first.
        for (qsizetype at = first.end; at + 2 < file.size(); ++at)
            if (startsImage(file, at) && byteAt(file, at + 2) == kMarker) {
                secondStart = at;
                break;
            }
        if (secondStart < 0)
            return failure(QStringLiteral("the file holds only one image"));
    }

    const StreamEnd second = walkJpeg(file.first(secondLimit), secondStart, QStringLiteral("second image"));
    if (!second.error.isEmpty())
        return failure(second.error);
    MpoImages images;
    images.first = file.first(first.end);
    images.second = file.sliced(secondStart, second.end - secondStart);
    return images;
}

QString jpegStreamProblem(QByteArrayView file) {
    if (!startsImage(file, 0))
        return QStringLiteral("not a JPEG file (no start-of-image marker)");
    return walkJpeg(file, 0, QStringLiteral("image")).error;
}

#pragma once

// Multi-picture (MPO) files made from known JPEG images, for the tests and for
// the broken-file and fuzzing corpora.

#include <QByteArray>
#include <QColor>
#include <QSize>

namespace mpo_testing {

// A JPEG of one flat colour.
QByteArray solidJpeg(QColor color, QSize size = QSize(64, 48));

// A JPEG with an EXIF-like APP1 segment that carries a complete thumbnail JPEG
// (start-of-image to end-of-image), as camera files do.
QByteArray jpegWithThumbnail(const QByteArray& jpeg, const QByteArray& thumbnail);

struct MpoLayout {
    // An MP index (APP2 "MPF") in the first image; without it the images are
    // only concatenated.
    bool index = true;
    bool bigEndian = false;
    // Added to the second image's offset in the index.
    qint64 secondOffsetShift = 0;
    // The number of images the index claims (its entry table has as many).
    int listedImages = 2;
};

// `first` followed by `second`, with the index that finds the second.
QByteArray buildMpo(const QByteArray& first, const QByteArray& second, const MpoLayout& layout = {});

} // namespace mpo_testing

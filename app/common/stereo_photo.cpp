/*
 * Turns a photo file or its bytes into one side-by-side picture. readStereoPhoto() loads the file
 * and picks the MPO path by suffix; decodeStereoPhoto() sends the rest to the JPEG path or to a
 * reader that detects the format, and the actual decoding ends up in decode(). Failures travel in
 * the photo's error text, which is what ok() tests, so a failing path has to fill it; the file
 * name is added only at the outermost step.
 */
#include "common/stereo_photo.h"

#include "common/mpo_reader.h"
#include "common/user_file_reason.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>
#include <QPainter>
#include <algorithm>

namespace {

StereoPhoto failure(QString error) {
    StereoPhoto photo;
    photo.error = std::move(error);
    return photo;
}

// Decodes within the decoding limit and within `largest`: a bigger picture is
// decoded smaller (JPEG decoders scale while decoding), so the full size is
// never held. The limit is checked here against the size the header declares,
// for this reader alone: Qt's own limit is process-wide and follows
// QT_IMAGEIO_MAXALLOC. The reader's own error text says more than a null image.
QImage decode(QImageReader& reader, QSize largest, QString& error) {
    const QSize size = reader.size();
    QSize decoded = size;
    if (size.isValid() && (size.width() > largest.width() || size.height() > largest.height())) {
        // Fits the picture into the box, so 16384 x 4096 becomes 8192 x 2048 for a box of 8192. A
        // very thin one, such as 20000 x 1, would round to a height of 0, hence the minimum of one
        // pixel.
        const QSize scaled = size.scaled(largest, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        reader.setScaledSize(scaled);
        // Other decoders read the whole picture first and scale it afterwards.
        if (reader.supportsOption(QImageIOHandler::ScaledSize))
            decoded = scaled;
    }
    constexpr qint64 kBytesPerPixel = 4;
    // The 64-bit product keeps large declared sizes from overflowing int. At 4 bytes a pixel, 8192
    // x 4096 takes exactly 128 MB and still passes; anything larger is refused before a pixel is
    // read.
    if (size.isValid() && qint64(decoded.width()) * decoded.height() * kBytesPerPixel >
                              qint64(kPhotoDecodeLimitMB) * 1024 * 1024) {
        error = QStringLiteral("the picture is too large to decode (%1 x %2 pixels; at most %3 MB decoded)")
                    .arg(size.width())
                    .arg(size.height())
                    .arg(kPhotoDecodeLimitMB);
        return {};
    }
    QImage image = reader.read();
    if (image.isNull())
        error = reader.errorString();
    return image;
}

QImage decodeJpeg(QByteArrayView jpeg, QSize largest, QString& error) {
    // Wraps the caller's bytes without copying, so they must outlive the reader. The array, the
    // buffer and the reader are declared in this order because each uses the one before it and
    // they are destroyed in reverse.
    QByteArray bytes = QByteArray::fromRawData(jpeg.data(), jpeg.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // Side-by-side pictures are shown as stored; a rotation tag would turn the
    // halves into top and bottom.
    reader.setAutoTransform(false);
    return decode(reader, largest, error);
}

QSize largestPicture(int largestSide) {
    // At least 2, so that half the width still leaves each eye of an MPO one pixel.
    const int side = std::max(largestSide, 2);
    return {side, side};
}

// Tests the two-byte start marker rather than the suffix, so a JPEG with another extension also
// gets the stream check. The casts matter where char is signed and 0xFF would read as -1.
bool isJpeg(QByteArrayView bytes) {
    return bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8;
}

} // namespace

bool isStereoPhotoFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("mpo") || suffix == QLatin1String("jpg") ||
           suffix == QLatin1String("jpeg") || suffix == QLatin1String("png");
}

QString stereoPhotoFileFilter() {
    return QStringLiteral("Stereo Photos (*.mpo *.jpg *.jpeg *.png)");
}

StereoPhoto decodeMpoPhoto(QByteArrayView contents, int largestSide) {
    const MpoImages parts = splitMpo(contents);
    if (!parts.ok())
        return failure(parts.error);
    // The eyes end up beside each other: each gets half the width.
    const QSize largest = largestPicture(largestSide);
    // With the default side of 8192 each eye may be 4096 x 8192, and the joined picture stays
    // within 8192.
    const QSize largestEye(largest.width() / 2, largest.height());
    QString error;
    const QImage left = decodeJpeg(parts.first, largestEye, error);
    if (left.isNull())
        return failure(QStringLiteral("the first image cannot be decoded (%1)").arg(error));
    QImage right = decodeJpeg(parts.second, largestEye, error);
    if (right.isNull())
        return failure(QStringLiteral("the second image cannot be decoded (%1)").arg(error));
    // Both halves need one size, because the viewer splits the picture exactly at its middle.
    if (right.size() != left.size())
        right = right.scaled(left.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    StereoPhoto photo;
    // The new image's pixels start uninitialised; the two draws below cover it completely, so no
    // fill is needed. It is null when the memory cannot be had, which has to be caught before
    // painting.
    photo.sideBySide = QImage(left.width() * 2, left.height(), QImage::Format_RGB32);
    if (photo.sideBySide.isNull())
        return failure(QStringLiteral("the images are too large (%1 x %2 pixels each)")
                           .arg(left.width())
                           .arg(left.height()));
    QPainter painter(&photo.sideBySide);
    painter.drawImage(0, 0, left);
    painter.drawImage(left.width(), 0, right);
    return photo;
}

StereoPhoto decodeStereoPhoto(QByteArrayView contents, bool mpo, int largestSide) {
    if (mpo)
        return decodeMpoPhoto(contents, largestSide);
    StereoPhoto photo;
    if (isJpeg(contents)) {
        if (const QString problem = jpegStreamProblem(contents); !problem.isEmpty())
            return failure(problem);
        // A failed decode leaves a null image and its reason in photo.error, so the photo is
        // returned the same way in both cases.
        photo.sideBySide = decodeJpeg(contents, largestPicture(largestSide), photo.error);
        return photo;
    }
    QByteArray bytes = QByteArray::fromRawData(contents.data(), contents.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    photo.sideBySide = decode(reader, largestPicture(largestSide), photo.error);
    return photo;
}

StereoPhoto readStereoPhoto(const QString& path, int largestSide) {
    const auto withName = [&path](StereoPhoto photo) {
        if (!photo.ok())
            photo.error = QStringLiteral("Could not open the photo \"%1\": %2").arg(path, photo.error);
        return photo;
    };
    const all::UserFileResult file = all::readUserFile(path.toStdString(), all::UserFileKind::Photo);
    if (!file)
        return withName(failure(all::userFileReason(file)));
    // The view below points into these bytes, so `file` has to live until decoding is done.
    const std::vector<unsigned char>& bytes = file.file->bytes;
    const QByteArrayView contents(bytes.data(), qsizetype(bytes.size()));
    return withName(
        decodeStereoPhoto(contents, QFileInfo(path).suffix().toLower() == QLatin1String("mpo"), largestSide));
}

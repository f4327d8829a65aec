/*
 * Reads a photo file into one side-by-side picture, or into an error text. The .mpo extension
 * selects the two-image path, where both images are decoded and painted next to each other; other
 * files are told apart by content, with JPEG data checked before decoding. The helpers return bare
 * reasons, and readStereoPhoto adds the path to them once.
 */
#include "common/stereo_photo.h"

#include "common/mpo_reader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace {

StereoPhoto failure(QString error) {
    StereoPhoto photo;
    photo.error = std::move(error);
    return photo;
}

// Decodes with the reader's own error text, which says more than a null image.
QImage decode(QImageReader& reader, QString& error) {
    QImage image = reader.read();
    // The error text is written only on failure, so passing photo.error straight in leaves ok()
    // true after a good read.
    if (image.isNull())
        error = reader.errorString();
    return image;
}

QImage decodeJpeg(QByteArrayView jpeg, QString& error) {
    // fromRawData does not copy, so the memory behind jpeg must stay valid until the decode below
    // is done; the returned image has pixels of its own.
    QByteArray bytes = QByteArray::fromRawData(jpeg.data(), jpeg.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // Side-by-side pictures are shown as stored; a rotation tag would turn the
    // halves into top and bottom.
    reader.setAutoTransform(false);
    return decode(reader, error);
}

// The file's bytes, mapped when possible.
class FileBytes {
public:
    explicit FileBytes(const QString& path)
        : m_file(path) {
        if (!m_file.open(QIODevice::ReadOnly)) {
            error = m_file.errorString();
            return;
        }
        if (const uchar* mapped = m_file.map(0, m_file.size()))
            bytes = QByteArrayView(mapped, m_file.size());
        else
            bytes = m_copy = m_file.readAll();
    }

    // Points into the mapping held by m_file or into m_copy, so it must not be used after this
    // object is gone.
    QByteArrayView bytes;
    QString error;

private:
    QFile m_file;
    QByteArray m_copy;
};

// Looks for FF D8, the marker that starts a JPEG stream; the size test keeps shorter contents from
// being indexed past their end.
bool isJpeg(QByteArrayView bytes) {
    return bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8;
}

} // namespace

bool isStereoPhotoFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("mpo") || suffix == QLatin1String("jpg") ||
           suffix == QLatin1String("jpeg") || suffix == QLatin1String("png");
}

// Keep these patterns in step with the suffixes isStereoPhotoFile accepts.
QString stereoPhotoFileFilter() {
    return QStringLiteral("Stereo Photos (*.mpo *.jpg *.jpeg *.png)");
}

StereoPhoto decodeMpoPhoto(QByteArrayView contents) {
    const MpoImages parts = splitMpo(contents);
    if (!parts.ok())
        return failure(parts.error);
    QString error;
    const QImage left = decodeJpeg(parts.first, error);
    if (left.isNull())
        return failure(QStringLiteral("the first image cannot be decoded (%1)").arg(error));
    QImage right = decodeJpeg(parts.second, error);
    if (right.isNull())
        return failure(QStringLiteral("the second image cannot be decoded (%1)").arg(error));
    // The left image sets the size of both halves: a 2000 x 1500 right image beside a 4000 x 3000
    // left one is enlarged to match, and the result is 8000 x 3000.
    if (right.size() != left.size())
        right = right.scaled(left.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    StereoPhoto photo;
    photo.sideBySide = QImage(left.width() * 2, left.height(), QImage::Format_RGB32);
    // QImage comes back null when the size cannot be allocated; the check has to precede the
    // painter, which needs a real image to draw on.
    if (photo.sideBySide.isNull())
        return failure(QStringLiteral("the images are too large (%1 x %2 pixels each)")
                           .arg(left.width())
                           .arg(left.height()));
    QPainter painter(&photo.sideBySide);
    painter.drawImage(0, 0, left);
    painter.drawImage(left.width(), 0, right);
    return photo;
}

StereoPhoto readStereoPhoto(const QString& path) {
    const auto withName = [&path](StereoPhoto photo) {
        if (!photo.ok())
            photo.error = QStringLiteral("Could not open the photo \"%1\": %2").arg(path, photo.error);
        return photo;
    };
    const FileBytes file(path);
    if (!file.error.isEmpty())
        return withName(failure(file.error));
    if (QFileInfo(path).suffix().toLower() == QLatin1String("mpo"))
        return withName(decodeMpoPhoto(file.bytes));
    StereoPhoto photo;
    // The content decides here, not the extension, so a JPEG named .png goes through the stream
    // check too.
    if (isJpeg(file.bytes)) {
        if (const QString problem = jpegStreamProblem(file.bytes); !problem.isEmpty())
            return withName(failure(problem));
        photo.sideBySide = decodeJpeg(file.bytes, photo.error);
        return withName(photo);
    }
    QByteArray bytes = QByteArray::fromRawData(file.bytes.data(), file.bytes.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Without a format argument the reader works out the picture type from the data.
    QImageReader reader(&buffer);
    photo.sideBySide = decode(reader, photo.error);
    return withName(photo);
}

#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

// A stereo photograph ready to show: one side-by-side picture, the left eye's
// image in the left half and the right eye's in the right half.
struct StereoPhoto {
    QImage sideBySide;
    // Why the file could not be read; empty on success.
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// True for the file names readStereoPhoto() takes: side-by-side JPEG and PNG
// pictures and MPO files (by extension, in any case).
bool isStereoPhotoFile(const QString& path);

// The name filter of a file dialog for those files.
QString stereoPhotoFileFilter();

// The largest side a side-by-side picture is decoded at when the caller knows
// no limit of its own: what every desktop GPU takes as one texture.
inline constexpr int kLargestPhotoSide = 8192;
// What one decoded image may take, whatever QT_IMAGEIO_MAXALLOC says: a small
// file can describe a picture of gigabytes.
inline constexpr int kPhotoDecodeLimitMB = 128;

// Reads a stereo photograph. A .mpo file gives its first image as the left eye
// and its second as the right eye, side by side (a right image of another size
// is scaled to the left one's); any other picture is taken as side by side
// already. The file is read once through the user-file reader (regular files
// of the photo size limit only). A picture larger than `largestSide` (the
// GPU's largest texture) on either side is decoded smaller, keeping its shape,
// before any full-size copy is made. The error names the file and says what is
// wrong with it.
StereoPhoto readStereoPhoto(const QString& path, int largestSide = kLargestPhotoSide);

// The same for a file's contents: an MPO file when `mpo`, any other picture
// otherwise.
StereoPhoto decodeStereoPhoto(QByteArrayView contents, bool mpo, int largestSide = kLargestPhotoSide);

// The same for the contents of an MPO file.
StereoPhoto decodeMpoPhoto(QByteArrayView contents, int largestSide = kLargestPhotoSide);

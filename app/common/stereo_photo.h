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

// Reads a stereo photograph. A .mpo file gives its first image as the left eye
// and its second as the right eye, side by side (a right image of another size
// is scaled to the left one's); any other picture is taken as side by side
// already. The error names the file and says what is wrong with it.
StereoPhoto readStereoPhoto(const QString& path);

// The same for the contents of an MPO file.
StereoPhoto decodeMpoPhoto(QByteArrayView contents);

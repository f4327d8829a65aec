#pragma once

#include <QByteArrayView>
#include <QString>

// A multi-picture file (MPO), as stereo cameras write it: two or more complete
// JPEG images one after the other, the first carrying an index (an APP2 "MPF"
// segment) with the offset and size of every image. For a stereo pair the
// first image is the left eye, the second the right eye.
struct MpoImages {
    // The two JPEG streams, each from its start-of-image to its end-of-image
    // marker. They point into the bytes that were split.
    QByteArrayView first;
    QByteArrayView second;
    // Why the file gave no pair; empty on success.
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Finds the first two images of an MPO file. The second is located through the
// MP index (either byte order) when the first image has one, otherwise by the
// next start-of-image marker after the first image's end. Every offset and
// length is checked against the size of `file`: a truncated file or an index
// that points outside it or at something that is not a JPEG image gives an
// error, never a read past the end. Nothing is decoded here.
MpoImages splitMpo(QByteArrayView file);

// Why the JPEG stream at the start of `file` is incomplete (the file ends
// before its end-of-image marker, or a segment is damaged); empty when it is
// whole. Image decoders fill a truncated picture with grey instead of failing.
QString jpegStreamProblem(QByteArrayView file);

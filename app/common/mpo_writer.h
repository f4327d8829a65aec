#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>

// Writes stereo pairs as a multi-picture file (MPO, CIPA DC-007), the form
// stereo cameras use: the left eye's JPEG with an APP2 "MPF" segment that
// indexes both images, followed by the right eye's JPEG. Photo tools that
// know MPO (and our own reader, mpo_reader.h) see a two-image disparity set
// with the left eye first; tools that do not see the left eye's JPEG.

// The quality of the JPEG images the snapshot files hold.
inline constexpr int kStereoJpegQuality = 92;

// `first` and `second` (complete JPEG streams, start-of-image to
// end-of-image) as one MPO file; the index goes into the first image after
// its leading APP0/APP1 segments. Empty when either is not a JPEG stream.
QByteArray mpoFromJpegs(QByteArrayView first, QByteArrayView second);

// `image` as a baseline JPEG stream; empty with the reason in `error` when it
// cannot be encoded.
QByteArray encodeJpeg(const QImage& image, int quality, QString* error);

// Both eyes as an MPO file; empty with the reason in `error` on failure.
QByteArray encodeStereoMpo(const QImage& left, const QImage& right, QString* error);

// Both eyes as a JPS file: one JPEG, side by side in the cross-eyed
// convention the format keeps, the right eye in the left half. Empty with
// the reason in `error` on failure.
QByteArray encodeStereoJps(const QImage& left, const QImage& right, QString* error);

#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <optional>

// The files a stereo snapshot is written to, chosen by the file's suffix:
// the composed picture as PNG, or both eyes as MPO or JPS.
enum class SnapshotFormat {
    Png, // the composed stereo output, as shown
    Mpo, // both eyes, a Multi-Picture Object (mpo_writer.h)
    Jps, // both eyes side by side in one JPEG, the right eye on the left
};

// The format of `path` by its suffix (any case); nothing for another one.
std::optional<SnapshotFormat> snapshotFormatOf(const QString& path);
// Whether the format holds the two eyes rather than the composed picture.
constexpr bool holdsBothEyes(SnapshotFormat format) {
    return format != SnapshotFormat::Png;
}

// Writes the picture(s) to `path` in `format`: the composed picture `first`
// for PNG, the left eye `first` and the right eye `second` otherwise. The
// file appears whole or not at all. Empty on success, else why it failed.
QString writeSnapshotFile(const QString& path, SnapshotFormat format, const QImage& first,
                          const QImage& second = {});

// A name in `folder` for a stereo photo taken at `time` that no file there
// has yet: "Duoscope 2027-01-04 09.30.15.mpo", then " 2", " 3" ... before
// the suffix.
QString uniqueSnapshotPath(const QString& folder, const QDateTime& time);

// Saves both eyes as an MPO under a new name (uniqueSnapshotPath) in the
// user's pictures folder, made when missing, and returns what the window
// says about it: where the photo went, or why it did not.
QString saveStereoPhotoToPictures(const QImage& left, const QImage& right, const QDateTime& time);
// What the window says when the eyes could not be had, for `reason`.
QString stereoPhotoFailedMessage(const QString& reason);

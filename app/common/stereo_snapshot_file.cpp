/*
 * Encodes stereo snapshots and saves them, either to a given path or under a fresh name in the
 * pictures folder. writeSnapshotFile() builds the whole file in memory first and then saves it in
 * one step; its empty result means success. saveStereoPhotoToPictures() finds the folder, picks a
 * free name, writes an MPO and turns either outcome into a sentence for the window.
 */
#include "common/stereo_snapshot_file.h"

#include "common/mpo_writer.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <QStandardPaths>

std::optional<SnapshotFormat> snapshotFormatOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return SnapshotFormat::Png;
    if (suffix == QLatin1String("mpo"))
        return SnapshotFormat::Mpo;
    if (suffix == QLatin1String("jps"))
        return SnapshotFormat::Jps;
    return std::nullopt;
}

QString writeSnapshotFile(const QString& path, SnapshotFormat format, const QImage& first,
                          const QImage& second) {
    QString error;
    QByteArray bytes;
    switch (format) {
    case SnapshotFormat::Png: {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(first))
            return writer.errorString();
        break;
    }
    case SnapshotFormat::Mpo:
        bytes = encodeStereoMpo(first, second, &error);
        break;
    case SnapshotFormat::Jps:
        bytes = encodeStereoJps(first, second, &error);
        break;
    }
    // An encoder that fails without a reason still needs a text here, since an empty return would
    // count as success.
    if (bytes.isEmpty())
        return error.isEmpty() ? QStringLiteral("nothing to write") : error;
    QSaveFile file(path);
    // commit() is reached only after a complete write; otherwise the temporary file is dropped and
    // a file already at `path` stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return {};
}

QString stereoPhotoFailedMessage(const QString& reason) {
    return QStringLiteral("Could not save the stereo photo: %1").arg(reason);
}

QString saveStereoPhotoToPictures(const QImage& left, const QImage& right, const QDateTime& time) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return stereoPhotoFailedMessage(QStringLiteral("there is no pictures folder"));
    const QString path = uniqueSnapshotPath(folder, time);
    const QString problem = writeSnapshotFile(path, SnapshotFormat::Mpo, left, right);
    if (!problem.isEmpty())
        return stereoPhotoFailedMessage(QStringLiteral("\"%1\": %2").arg(path, problem));
    return QStringLiteral("Stereo photo saved to %1").arg(QDir::toNativeSeparators(path));
}

QString uniqueSnapshotPath(const QString& folder, const QDateTime& time) {
    // Dots separate the time because Windows allows no colons in file names.
    const QString stem = QStringLiteral("Duoscope ") + time.toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"));
    const QDir dir(folder);
    QString name = stem + QStringLiteral(".mpo");
    // Saving replaces an existing file, so a second photo within the same second moves on to " 2",
    // a third to " 3".
    for (int n = 2; dir.exists(name); ++n)
        name = QStringLiteral("%1 %2.mpo").arg(stem).arg(n);
    return dir.filePath(name);
}

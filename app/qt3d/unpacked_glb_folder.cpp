/*
 * Turns one GLB file into a glTF document plus its companion files on disk. unpack() reads and
 * splits the source before it creates the temporary folder, so unreadable or broken input leaves
 * nothing behind. Each failure fills `error`, which must not be null, and returns nullptr.
 */
#include "unpacked_glb_folder.h"

#include "glb_unpacker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr char kDocumentName[] = "model.gltf";

// Writes are buffered, so a full byte count alone does not prove the data reached the disk;
// flush() brings out a late failure.
bool writeFile(const QString& path, QByteArrayView bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes.data(), bytes.size()) == bytes.size() &&
           file.flush();
}

} // namespace

std::unique_ptr<UnpackedGlbFolder> UnpackedGlbFolder::unpack(const QString& glbPath, const QUrl& glbUrl,
                                                             QString* error) {
    QFile file(glbPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return nullptr;
    }
    // Mapped where possible: a large model is then not copied before it is split.
    QByteArray copy;
    QByteArrayView contents;
    // An empty file is not mapped; it takes the readAll() path, as does a failed mapping.
    if (const uchar* mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr) {
        contents = QByteArrayView(mapped, file.size());
    } else {
        copy = file.readAll();
        contents = copy;
    }
    const UnpackedGlb unpacked = unpackGlb(contents, QFileInfo(glbPath).absolutePath());
    if (!unpacked.error.isEmpty()) {
        *error = unpacked.error;
        return nullptr;
    }

    // From here an early return destroys the folder object, and its QTemporaryDir removes the
    // files written so far.
    std::unique_ptr<UnpackedGlbFolder> folder(new UnpackedGlbFolder);
    if (!folder->m_folder.isValid()) {
        *error =
            QStringLiteral("no temporary folder to unpack it into (%1)").arg(folder->m_folder.errorString());
        return nullptr;
    }
    const QDir dir(folder->m_folder.path());
    for (const UnpackedGlb::File& part : unpacked.files)
        if (!writeFile(dir.filePath(part.name), part.bytes)) {
            *error = QStringLiteral("it could not be unpacked into %1").arg(dir.path());
            return nullptr;
        }
    if (!writeFile(dir.filePath(QString::fromLatin1(kDocumentName)), unpacked.gltf)) {
        *error = QStringLiteral("it could not be unpacked into %1").arg(dir.path());
        return nullptr;
    }
    folder->m_glbUrl = glbUrl;
    return folder;
}

QUrl UnpackedGlbFolder::gltfUrl() const {
    return QUrl::fromLocalFile(QDir(m_folder.path()).filePath(QString::fromLatin1(kDocumentName)));
}

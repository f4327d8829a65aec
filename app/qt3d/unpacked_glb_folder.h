#pragma once

#include <QObject>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

// A GLB model taken apart (glb_unpacker.h) into a private temporary folder,
// for Qt 3D's glTF reader to read. It is made a child of the scene loader that
// reads it and goes with it: Qt 3D reads a model's textures only when it first
// draws them, so the files must stay as long as the model may be shown.
class UnpackedGlbFolder : public QObject {
    Q_OBJECT
public:
    // Reads and unpacks the GLB file at `glbPath`, which the user opened as
    // `glbUrl`; nullptr and `error` when the file cannot be read, is broken or
    // cannot be written out.
    static std::unique_ptr<UnpackedGlbFolder> unpack(const QString& glbPath, const QUrl& glbUrl,
                                                     QString* error);

    // The glTF document to hand to the scene loader.
    QUrl gltfUrl() const;
    // The GLB file the user opened.
    QUrl glbUrl() const { return m_glbUrl; }

private:
    UnpackedGlbFolder() = default;

    QTemporaryDir m_folder;
    QUrl m_glbUrl;
};

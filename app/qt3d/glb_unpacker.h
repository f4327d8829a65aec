#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

// Qt 3D 6.4 reads glTF but not its binary form, GLB, and its assimp importer
// does not take GLB either. A GLB file is therefore taken apart into what Qt
// 3D's reader does take: a glTF document plus its binary buffer and embedded
// images as files beside it. Files the GLB names by relative URI stay where
// they are and are named by absolute path.
//
// Everything Qt 3D's reader would otherwise trust is checked first: every
// chunk, buffer view and image offset and length against the file, the node
// graph (gltf_node_graph_check.h) and the URIs (gltf_uri_check.h). Plain
// bytes in, no Qt 3D and no file access: also the fuzz target.
struct UnpackedGlb {
    struct File {
        // A plain name in the folder the document goes to.
        QString name;
        // A view into the GLB bytes given to unpackGlb().
        QByteArrayView bytes;
    };
    // The glTF document (JSON) that names the files below by URI.
    QByteArray gltf;
    std::vector<File> files;
    // Why the file cannot be shown; the rest is empty then.
    QString error;
};

// `sourceFolder`: the GLB's own folder, against which relative URIs resolve.
UnpackedGlb unpackGlb(QByteArrayView contents, const QString& sourceFolder);

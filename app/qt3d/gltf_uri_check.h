#pragma once

#include <QJsonObject>
#include <QString>

// A glTF file names its buffers, images (and in version 1 its shaders) by
// URI, and Qt 3D's reader opens whatever path such a URI gives: an absolute
// path, or one that climbs out of the model's folder with "..", would let a
// model file from anywhere read any file the user may read. A model may only
// use data: URIs and files in its own folder or below it.
//
// Returns why the document must not be loaded, or an empty string.
QString gltfUriProblem(const QJsonObject& root);

// True for an embedded data: URI, which names no file.
bool isGltfDataUri(const QString& uri);

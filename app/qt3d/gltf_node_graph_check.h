#pragma once

#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

// Qt 3D's glTF reader walks the node graph recursively and trusts it: a node
// that is its own ancestor overflows the stack, a child index past the end
// reads out of bounds, and a node under two parents is claimed twice. This
// check reads a glTF (JSON) or GLB file's node graph before the file is handed
// to that reader.
//
// Returns why the file must not be loaded, or an empty string when its node
// graph is sound. Text that is not JSON passes: the reader refuses it safely on
// its own. In a GLB file every chunk length is checked against the file size
// before the JSON chunk is read. Plain bytes in, no Qt 3D: also the fuzz target.
QString gltfNodeGraphProblem(QByteArrayView contents);

// The same check over a glTF document already read.
QString gltfNodeGraphProblem(const QJsonObject& root);

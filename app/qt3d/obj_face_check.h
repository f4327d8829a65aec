#pragma once

#include <QIODevice>
#include <QString>

// Qt 3D 6.4 reads an OBJ face of one or two corners ("f 1 2", or a file cut
// off in the middle of a face) as if it had three, reading past the corners
// the face has; the render thread then reads vertices at whatever indices it
// found there and may crash the program. Such a face is no polygon in the
// format either, so the file is refused before Qt 3D reads it.
//
// Reads `file` line by line; returns why it must not be loaded, or an empty
// string.
QString objFaceProblem(QIODevice& file);

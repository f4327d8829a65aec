#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>

// The chunks of a GLB file (binary glTF), located but not interpreted. Every
// length is checked against the file before any view is made, so the views
// always lie inside the bytes given.
struct GlbChunks {
    std::uint32_t version = 0;
    // The JSON part: the JSON chunk (version 2) or the content (version 1).
    QByteArrayView json;
    // Version 2: the BIN chunk that follows the JSON chunk, if any. Version 1:
    // the body after the content.
    QByteArrayView binary;
    bool hasBinary = false;
    // Why the file cannot be read; the views are empty then.
    QString error;
};

// True when `contents` starts with the GLB magic "glTF".
bool isGlb(QByteArrayView contents);

GlbChunks readGlbChunks(QByteArrayView contents);

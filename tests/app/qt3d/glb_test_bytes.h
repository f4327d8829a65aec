#pragma once

// Bytes of GLB files written by the tests of the glTF checks.

#include <QByteArray>

namespace glb_testing {

// A 32-bit word as GLB stores it: little-endian.
inline QByteArray u32(quint32 value) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

} // namespace glb_testing

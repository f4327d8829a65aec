#pragma once

#include <QByteArray>
#include <QSurfaceFormat>

// The OpenGL surface the Qt 3D viewer asks for: quad-buffered stereo unless
// DISABLE_STEREO holds any non-empty value ("0" included), and never
// multisampled.
QSurfaceFormat stereoSurfaceFormat(QSurfaceFormat format, const QByteArray& disableStereo);

// Reads DISABLE_STEREO and makes the resulting format the process default.
// Returns the format it installed.
QSurfaceFormat applyStereoSurfaceFormat();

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

// Call before the application object exists. Turns on context sharing
// (Qt::AA_ShareOpenGLContexts), so that the window presenting quad-buffered
// stereo can read the eye images Qt 3D renders, and makes the shared context
// with the OpenGL version and profile the 3D view will ask for: contexts of one
// share group should agree on them.
void prepareSharedOpenGLContexts();

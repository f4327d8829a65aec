#pragma once

#include "common/stereo_output.h"

#include <QByteArray>
#include <QStringList>

// The composed output named by DUOSCOPE_STEREO_OUTPUT (any name of
// stereoOutputNames() but "quad-buffer", which needs a display with stereo
// buffers and is chosen by itself there); unset or empty gives side by side.
// An unknown value logs a warning naming the accepted ones and gives side by side.
StereoOutput composedStereoOutputFromEnvironment();
StereoOutput parseComposedStereoOutput(const QByteArray& value);

// The names DUOSCOPE_STEREO_OUTPUT and --stereo-output accept, in the order
// the help lists them.
QStringList composedStereoOutputNames();

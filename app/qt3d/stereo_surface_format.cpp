#include "stereo_surface_format.h"

#include <QtGlobal>

QSurfaceFormat stereoSurfaceFormat(QSurfaceFormat format, const QByteArray& disableStereo) {
    if (disableStereo.isEmpty())
        format.setStereo(true);
    format.setSamples(1);
    return format;
}

QSurfaceFormat applyStereoSurfaceFormat() {
    const QSurfaceFormat format =
        stereoSurfaceFormat(QSurfaceFormat::defaultFormat(), qgetenv("DISABLE_STEREO"));
    QSurfaceFormat::setDefaultFormat(format);
    return format;
}

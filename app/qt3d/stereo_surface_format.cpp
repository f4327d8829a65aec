/*
 * Layers the viewer's needs over whatever default QSurfaceFormat is installed, so fields set
 * earlier carry over. Both installers read DISABLE_STEREO at the moment they are called.
 */
#include "stereo_surface_format.h"

#include <QCoreApplication>
#include <QtGlobal>

QSurfaceFormat stereoSurfaceFormat(QSurfaceFormat format, const QByteArray& disableStereo) {
    // A non-empty value leaves the stereo flag as it came in; it does not clear one already set.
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

void prepareSharedOpenGLContexts() {
    // What Qt3DWindow installs as the default when it is made.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setVersion(4, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    QSurfaceFormat::setDefaultFormat(stereoSurfaceFormat(format, qgetenv("DISABLE_STEREO")));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

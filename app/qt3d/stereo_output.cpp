/*
 * Turns the text of an environment variable into an output mode, falling back to side by side.
 */
#include "stereo_output.h"

#include "qt3d_logging.h"

#include <QtGlobal>

StereoOutput parseComposedStereoOutput(const QByteArray& value) {
    if (value.isEmpty())
        return StereoOutput::SideBySide;
    // A recognised name can still be refused: quad-buffer parses, but falls through to the
    // warning.
    const std::optional<StereoOutput> output = stereoOutputFromName(QString::fromLocal8Bit(value));
    if (output && *output != StereoOutput::QuadBuffer)
        return *output;
    QStringList accepted = stereoOutputNames();
    accepted.removeAll(stereoOutputName(StereoOutput::QuadBuffer));
    // Both texts go into one arg() call, so a "%2" inside the user's value is not replaced by the
    // list.
    qCWarning(lcQt3DViewer).noquote()
        << QStringLiteral("DUOSCOPE_STEREO_OUTPUT=\"%1\" is not known; accepted values are \"%2\"; "
                          "showing side by side")
               .arg(QString::fromLocal8Bit(value), accepted.join(QLatin1String("\", \"")));
    return StereoOutput::SideBySide;
}

StereoOutput composedStereoOutputFromEnvironment() {
    return parseComposedStereoOutput(qgetenv("DUOSCOPE_STEREO_OUTPUT"));
}

QStringList composedStereoOutputNames() {
    return {QStringLiteral("side-by-side"), QStringLiteral("anaglyph"), QStringLiteral("left-eye"),
            QStringLiteral("right-eye")};
}

#include "common/stereo_output.h"

#include <QLoggingCategory>
#include <QtGlobal>

// Shared by both programs, so not under either program's own category.
Q_LOGGING_CATEGORY(lcStereoOutput, "duoscope.stereo", QtInfoMsg)

StereoOutput parseComposedStereoOutput(const QByteArray& value) {
    if (value.isEmpty() || value == "side-by-side")
        return StereoOutput::SideBySide;
    if (value == "anaglyph")
        return StereoOutput::Anaglyph;
    if (value == "left-eye")
        return StereoOutput::LeftEye;
    if (value == "right-eye")
        return StereoOutput::RightEye;
    qCWarning(lcStereoOutput).noquote()
        << QStringLiteral("DUOSCOPE_STEREO_OUTPUT=\"%1\" is not known; accepted values are "
                          "\"side-by-side\", \"anaglyph\", \"left-eye\" and \"right-eye\"; "
                          "showing side by side")
               .arg(QString::fromLocal8Bit(value));
    return StereoOutput::SideBySide;
}

StereoOutput composedStereoOutputFromEnvironment() {
    return parseComposedStereoOutput(qgetenv("DUOSCOPE_STEREO_OUTPUT"));
}

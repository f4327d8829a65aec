#pragma once

#include <QByteArray>

// How the two eye images reach the screen, in both programs.
enum class StereoOutput {
    // Half side by side: left eye in the left half, right eye in the right
    // half, each squeezed horizontally (the 3D television format).
    SideBySide = 0,
    // Red and green from the left eye, blue mixed from the right eye.
    Anaglyph,
    LeftEye,
    RightEye,
    // Quad-buffered stereo: each eye in its own back buffer of the window.
    QuadBuffer,
};

// The composed output named by DUOSCOPE_STEREO_OUTPUT ("side-by-side",
// "anaglyph", "left-eye", "right-eye"); unset or empty gives side by side.
// An unknown value logs a warning naming the accepted ones and gives side by side.
StereoOutput composedStereoOutputFromEnvironment();
StereoOutput parseComposedStereoOutput(const QByteArray& value);

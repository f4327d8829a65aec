#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>

// How the two eye images reach the screen. The values are stable: the first
// five are the original outputs, later ones were added after them.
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
    // Half top and bottom: left eye in the top half, right eye in the bottom
    // half, each squeezed vertically.
    TopBottom,
    // Line-polarised monitors: even screen rows show the left eye, odd rows the
    // right eye. Rows count on the screen, not in the window.
    RowInterleaved,
    // Red/cyan anaglyph through Dubois's least-squares matrices (see
    // kDuboisLeft), with much less ghosting than the plain mix.
    AnaglyphDubois,
    // Column-interleaved (lenticular and parallax-barrier) displays: even
    // screen columns show the left eye, odd columns the right eye.
    ColumnInterleaved,
    // Checkerboard (DLP 3D) displays: the left eye where the screen column and
    // row add up to an even number.
    Checkerboard,
    // Green/magenta and amber/blue anaglyphs, through Dubois's matrices for
    // those glasses (kDuboisGreenMagentaLeft, kDuboisAmberBlueLeft).
    AnaglyphGreenMagenta,
    AnaglyphAmberBlue,
    // Side by side and top and bottom at each eye's own proportions: the
    // middle of each eye's frame, pixel for pixel, instead of the whole frame
    // squeezed into its half (for free viewing and for displays that take
    // full-resolution frames).
    SideBySideFull,
    TopBottomFull,
};

// Every output, in the order the output shortcut steps through them.
inline constexpr std::array<StereoOutput, 14> kStereoOutputCycle{
    StereoOutput::SideBySide,        StereoOutput::SideBySideFull,
    StereoOutput::TopBottom,         StereoOutput::TopBottomFull,
    StereoOutput::RowInterleaved,    StereoOutput::ColumnInterleaved,
    StereoOutput::Checkerboard,      StereoOutput::Anaglyph,
    StereoOutput::AnaglyphDubois,    StereoOutput::AnaglyphGreenMagenta,
    StereoOutput::AnaglyphAmberBlue, StereoOutput::LeftEye,
    StereoOutput::RightEye,          StereoOutput::QuadBuffer};

// The name on the command line and in DUOSCOPE_STEREO_OUTPUT ("side-by-side",
// "side-by-side-full", "top-bottom", "top-bottom-full", "row-interleaved",
// "column-interleaved", "checkerboard", "anaglyph", "anaglyph-dubois",
// "anaglyph-green-magenta", "anaglyph-amber-blue", "left-eye", "right-eye",
// "quad-buffer").
QString stereoOutputName(StereoOutput output);
// The output of that name; nothing for any other text (exact, lower case).
std::optional<StereoOutput> stereoOutputFromName(QStringView name);
// All names, in cycle order, for help texts and messages.
QStringList stereoOutputNames();
// The composed output named by DUOSCOPE_STEREO_OUTPUT (any name of
// stereoOutputNames() but "quad-buffer", which needs a display with stereo
// buffers and is chosen by itself there); unset or empty gives side by side.
// An unknown value logs a warning naming the accepted ones and gives side by side.
StereoOutput composedStereoOutputFromEnvironment();
StereoOutput parseComposedStereoOutput(const QByteArray& value);
// The names DUOSCOPE_STEREO_OUTPUT and --stereo-output accept, in the order
// the help lists them.
QStringList composedStereoOutputNames();

// What the window shows briefly after a change ("Side by side", ...).
QString stereoOutputTitle(StereoOutput output);
// What the window shows briefly after the eyes were swapped or put back.
QString eyesSwappedTitle(bool swapped);
// What the window shows briefly after the floating window was switched.
QString floatingWindowTitle(bool enabled);

// The output after `current` in kStereoOutputCycle, skipping quad-buffered
// stereo unless the view has stereo buffers.
StereoOutput nextStereoOutput(StereoOutput current, bool quadBufferAvailable);

// Eric Dubois's anaglyph matrices ("A projection method to make anaglyphs",
// least-squares fits in a linear RGB space, 2001; the green/magenta and
// amber/blue fits from his anaglyph page, 2009), row by row. The Vulkan
// engine's copy (Aurel/stereo/dubois_matrices.h) is the reference; the
// shell includes no engine header, so a test holds the two equal. Applied as
// output = left matrix * left colour + right matrix * right colour, with the
// colours linear (sRGB decoded), the sum clamped to 0..1 and encoded again.
using RowMajor3x3 = std::array<float, 9>;
inline constexpr RowMajor3x3 kDuboisLeft{0.4561f,     0.500484f,   0.176381f,   //
                                         -0.0400822f, -0.0378246f, -0.0157589f, //
                                         -0.0152161f, -0.0205971f, -0.00546856f};
inline constexpr RowMajor3x3 kDuboisRight{-0.0434706f, -0.0879388f, -0.00155529f, //
                                          0.378476f,   0.73364f,    -0.0184503f,  //
                                          -0.0721527f, -0.112961f,  1.2264f};
// Green filter on the left eye, magenta on the right.
inline constexpr RowMajor3x3 kDuboisGreenMagentaLeft{-0.062f, -0.158f, -0.039f, //
                                                     0.284f,  0.668f,  0.143f,  //
                                                     -0.015f, -0.027f, 0.021f};
inline constexpr RowMajor3x3 kDuboisGreenMagentaRight{0.529f,  0.705f,  0.024f,  //
                                                      -0.016f, -0.015f, -0.065f, //
                                                      0.009f,  0.075f,  0.937f};
// Amber filter on the left eye, blue on the right (ColorCode 3-D glasses).
inline constexpr RowMajor3x3 kDuboisAmberBlueLeft{1.062f,  -0.205f, 0.299f, //
                                                  -0.026f, 0.908f,  0.068f, //
                                                  -0.038f, -0.173f, 0.022f};
inline constexpr RowMajor3x3 kDuboisAmberBlueRight{-0.016f, -0.123f, -0.017f, //
                                                   0.006f,  0.062f,  -0.017f, //
                                                   0.094f,  0.185f,  0.911f};

enum class DuboisGlasses { RedCyan, GreenMagenta, AmberBlue };

struct DuboisPair {
    const RowMajor3x3& left;
    const RowMajor3x3& right;
};
DuboisPair duboisMatrices(DuboisGlasses glasses);

// One pixel of the Dubois anaglyph, 8-bit sRGB in and out, as the composing
// shaders compute it; the reference for their tests.
std::array<int, 3> duboisAnaglyph(DuboisGlasses glasses, std::array<int, 3> left, std::array<int, 3> right);
inline std::array<int, 3> duboisAnaglyph(std::array<int, 3> left, std::array<int, 3> right) {
    return duboisAnaglyph(DuboisGlasses::RedCyan, left, right);
}

// Whether a pixel on screen row `screenRow` (counted from the top of the
// screen) shows the left eye in row-interleaved output: the even rows do.
constexpr bool rowInterleavedShowsLeftEye(int screenRow) {
    return (screenRow & 1) == 0;
}
// The same for screen columns, counted from the screen's left edge.
constexpr bool columnInterleavedShowsLeftEye(int screenColumn) {
    return (screenColumn & 1) == 0;
}
constexpr bool checkerboardShowsLeftEye(int screenColumn, int screenRow) {
    return ((screenColumn + screenRow) & 1) == 0;
}

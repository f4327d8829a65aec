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
};

// Every output, in the order the output shortcut steps through them.
inline constexpr std::array<StereoOutput, 8> kStereoOutputCycle{
    StereoOutput::SideBySide, StereoOutput::TopBottom,      StereoOutput::RowInterleaved,
    StereoOutput::Anaglyph,   StereoOutput::AnaglyphDubois, StereoOutput::LeftEye,
    StereoOutput::RightEye,   StereoOutput::QuadBuffer};

// The name on the command line and in DUOSCOPE_STEREO_OUTPUT ("side-by-side",
// "top-bottom", "row-interleaved", "anaglyph", "anaglyph-dubois", "left-eye",
// "right-eye", "quad-buffer").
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

// The output after `current` in kStereoOutputCycle, skipping quad-buffered
// stereo unless the view has stereo buffers.
StereoOutput nextStereoOutput(StereoOutput current, bool quadBufferAvailable);

// Eric Dubois's red/cyan anaglyph matrices ("A projection method to make
// anaglyphs", least-squares fit in a linear RGB space, 2001), row by row.
// The Vulkan engine's copy (Aurel/gui/render/dubois_matrices.h) is the
// reference; the shell includes no engine header, so a test holds the two
// equal. Applied as
// output = left matrix * left colour + right matrix * right colour, with the
// colours linear (sRGB decoded), the sum clamped to 0..1 and encoded again.
using RowMajor3x3 = std::array<float, 9>;
inline constexpr RowMajor3x3 kDuboisLeft{0.4561f,     0.500484f,   0.176381f,   //
                                         -0.0400822f, -0.0378246f, -0.0157589f, //
                                         -0.0152161f, -0.0205971f, -0.00546856f};
inline constexpr RowMajor3x3 kDuboisRight{-0.0434706f, -0.0879388f, -0.00155529f, //
                                          0.378476f,   0.73364f,    -0.0184503f,  //
                                          -0.0721527f, -0.112961f,  1.2264f};

// One pixel of the Dubois anaglyph, 8-bit sRGB in and out, as the composing
// shaders compute it; the reference for their tests.
std::array<int, 3> duboisAnaglyph(std::array<int, 3> left, std::array<int, 3> right);

// Whether a pixel on screen row `screenRow` (counted from the top of the
// screen) shows the left eye in row-interleaved output: the even rows do.
constexpr bool rowInterleavedShowsLeftEye(int screenRow) {
    return (screenRow & 1) == 0;
}

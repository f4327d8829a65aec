#pragma once

// The --output cases of the outputs added after the first eight, shared by
// both programs' command-line tests: a photo whose eyes each have four
// quadrants of their own colours (eight colours in all), so that an eye that
// is swapped, mirrored, misplaced or squeezed where it should not be shows.

#include "support/command_line_cases.h"

#include <QColor>
#include <QImage>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

enum class StereoOutput;

namespace testing_support {

// The colours of each eye's quadrants: top left, top right, bottom left,
// bottom right.
using EyeQuadrants = std::array<QColor, 4>;
inline const EyeQuadrants kQuadrantsLeft{QColor(230, 40, 40), QColor(40, 200, 60), QColor(50, 60, 220),
                                         QColor(220, 200, 40)};
inline const EyeQuadrants kQuadrantsRight{QColor(40, 210, 210), QColor(200, 50, 200), QColor(240, 140, 30),
                                          QColor(120, 120, 120)};

// A side-by-side photo of `eyeSize` per eye (left eye in the left half).
QImage quadrantTestPhoto(QSize eyeSize);

// The colour `output` shows at pixel (x, y) of a picture of `size` composed
// from eyes that hold the quadrant colours, the picture's top left pixel on
// screen column `screenLeft` and row `screenTop`. Invalid for a pixel at a
// quadrant's or a half's edge, where filtering blends the colours.
// Other eye colours may stand in for the quadrants' (one colour four times
// for an eye of one colour).
QColor composedQuadrantColor(StereoOutput output, bool swapped, QPoint pixel, QSize size, int screenLeft = 0,
                             int screenTop = 0, const EyeQuadrants& left = kQuadrantsLeft,
                             const EyeQuadrants& right = kQuadrantsRight);

// Probes over the whole picture: every quadrant of both eyes where `output`
// shows it, next to pixels of the other parity in the interleaved outputs.
std::vector<ColorProbe> quadrantProbes(StereoOutput output, bool swapped, QSize size, int screenLeft = 0,
                                       int screenTop = 0, const EyeQuadrants& left = kQuadrantsLeft,
                                       const EyeQuadrants& right = kQuadrantsRight);

// The probes that `image` does not show within `tolerance`, described; empty
// when all match.
std::string probesMissed(const QImage& image, const std::vector<ColorProbe>& probes, int tolerance = 12);

// "quadrants.png" (quadrantTestPhoto() at 160 x 90 per eye) for the cases below.
bool writeQuadrantFixture(const QString& folder);

// The --output cases of column-interleaved, checkerboard, the green/magenta
// and amber/blue anaglyphs and the full-size side-by-side and top-bottom,
// for pictures of 320 x 180 written with the arguments `snapshot`.
std::vector<CommandLineCase> newStereoOutputCases(const QStringList& snapshot);

// --output to .mpo and .jps over "quadrants.png" in `folder` (run by `run`,
// which starts the program with the arguments given): our MPO reader splits
// the MPO into two eyes that are the halves of the side-by-side picture of
// the same size, within JPEG's error, the left eye first; the JPS holds the
// same eyes, the right one in its left half.
void expectStereoFilesHoldTheComposedEyes(const std::function<ProgramRun(const QStringList&)>& run,
                                          const QString& folder, const QString& programName);

} // namespace testing_support

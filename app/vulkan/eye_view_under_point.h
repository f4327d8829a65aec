#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace all {

// Where on the window each eye's image is shown. In a composed output the
// mouse is over one eye's image, and a ray through it must be cast with that
// eye's view over that image's part of the window; outputs that show the
// whole frame once (layered, anaglyph, interleaved rows) cast through the
// centre view over the whole window.
enum class StereoViewLayout {
    Centre,
    SideBySide, // left eye in the left half, right eye in the right half
    TopBottom,  // left eye in the top half, right eye in the bottom half
    // The same, each half showing the middle of its eye's frame unscaled: the
    // eye's whole frame would be as large as the window, centred on the half.
    SideBySideFull,
    TopBottomFull,
    LeftEye,  // the left eye over the whole window
    RightEye, // the right eye over the whole window
};

enum class PickEye { Centre, Left, Right };

struct EyeView {
    // x, y, width, height in window pixels, y downwards.
    glm::vec4 viewport{0.0f};
    PickEye eye = PickEye::Centre;
};

// The eye image under `point` (window pixels, y downwards) of a window of
// `windowSize`, and the part of the window it fills. A point on the line
// between two halves belongs to the second half. With `eyesSwapped` each
// place shows the other eye's image (the left half the right eye, and so on).
EyeView eyeViewUnderPoint(StereoViewLayout layout, glm::vec2 point, glm::vec2 windowSize,
                          bool eyesSwapped = false);

} // namespace all

#pragma once

#include <cstdint>

namespace Aurel {

// How the two eyes' layers of the scene target reach the screen.
enum class StereoOutputMode : uint32_t {
    SideBySide = 0,   // left eye in the left half, right eye in the right half
    LeftEyeOnly = 1,  // layer 0 over the whole target
    RightEyeOnly = 2, // layer 1 over the whole target
    Anaglyph = 3,     // red from the left eye, cyan from the right
    Layered = 4,      // no composition: the two-layer scene target is presented
};

} // namespace Aurel

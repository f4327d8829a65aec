#pragma once

#include <cstdint>

namespace Aurel {

// How the two eyes' layers of the scene target reach the screen. The values
// are stable: later outputs come after the first five.
enum class StereoOutputMode : uint32_t {
    SideBySide = 0,   // left eye in the left half, right eye in the right half
    LeftEyeOnly = 1,  // layer 0 over the whole target
    RightEyeOnly = 2, // layer 1 over the whole target
    Anaglyph = 3,     // red from the left eye, cyan from the right
    Layered = 4,      // no composition: the two-layer scene target is presented
    TopBottom = 5,    // left eye in the top half, right eye in the bottom half
    // Line-polarised monitors: even screen rows show the left eye, odd rows
    // the right eye, counted on the screen from the target's screen row of
    // its top row, so that moving the window keeps each eye on its rows.
    RowInterleaved = 6,
    // Red/cyan through Eric Dubois's least-squares matrices
    // (dubois_matrices.h): much less ghosting than the plain mix.
    AnaglyphDubois = 7,
    // Even screen columns show the left eye, odd columns the right eye,
    // counted from the target's screen column of its left column.
    ColumnInterleaved = 8,
    // The left eye where screen column plus screen row is even.
    Checkerboard = 9,
    // Dubois's matrices for green/magenta and for amber/blue glasses.
    AnaglyphGreenMagenta = 10,
    AnaglyphAmberBlue = 11,
    // Side by side and top and bottom at each eye's own proportions: the
    // middle of each layer, unscaled, in its half of the target.
    SideBySideFull = 12,
    TopBottomFull = 13,
};

} // namespace Aurel

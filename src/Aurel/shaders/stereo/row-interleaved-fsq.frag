#version 450
#extension GL_GOOGLE_include_directive : require

// Interleaved outputs: rows for line-polarised monitors (even screen rows show
// the left eye, odd rows the right eye), columns for lenticular and barrier
// displays, both (a checkerboard) for DLP 3-D. Rows and columns are counted
// on the screen, from the screen row of the target's top row and the screen
// column of its left column, so that a window moved by one pixel keeps each
// eye on its pixels. arrayLayer names the layer shown as the left eye (1 when
// the eyes are swapped); variant is the pattern (CompositionInterleave).
#include "composition_eyes.glsl"

layout(location = 1) in vec2 texCoord;
layout(location = 0) out vec4 fragColor;

const int kRows = 0;
const int kColumns = 1;

void main()
{
    // gl_FragCoord counts from the target's top left pixel. A window above or
    // left of the screen's edge has negative rows or columns; & 1 still gives
    // their parity.
    const int screenRow = pushConstants.screenRowOfTop + int(gl_FragCoord.y);
    const int screenColumn = pushConstants.screenColumnOfLeft + int(gl_FragCoord.x);
    const int parity = pushConstants.variant == kRows      ? screenRow
                       : pushConstants.variant == kColumns ? screenColumn
                                                           : screenRow + screenColumn;
    const int layer = (parity & 1) == 0 ? pushConstants.arrayLayer : 1 - pushConstants.arrayLayer;
    fragColor = vec4(eyeColor(layer, texCoord), 1.0);
}

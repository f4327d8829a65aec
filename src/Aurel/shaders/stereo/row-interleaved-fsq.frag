#version 450

// Row interleaved, for line-polarised monitors: even rows of the screen show
// the left eye, odd rows the right eye. The rows are counted on the screen,
// from the screen row of the target's top row, so that a window moved by one
// row keeps each eye on its rows. arrayLayer names the layer shown as the
// left eye (1 when the eyes are swapped).
layout(set = 0, binding = 0) uniform sampler2DArray stereoImage;
layout(push_constant) uniform PushConstants {
    int arrayLayer;
    int screenRowOfTop;
} pushConstants;

layout(location = 1) in vec2 texCoord;
layout(location = 0) out vec4 fragColor;

void main()
{
    // gl_FragCoord.y counts rows from the target's top row. A window above
    // the screen's top edge has negative rows; & 1 still gives their parity.
    const int screenRow = pushConstants.screenRowOfTop + int(gl_FragCoord.y);
    const int layer = (screenRow & 1) == 0 ? pushConstants.arrayLayer : 1 - pushConstants.arrayLayer;
    fragColor = vec4(texture(stereoImage, vec3(texCoord, float(layer))).rgb, 1.0);
}

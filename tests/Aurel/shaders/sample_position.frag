#version 450

// Red where the shading point lies in the right half of its pixel: never for
// one run per pixel (at its centre), for half the samples of a pixel shaded
// sample by sample.
layout(location = 0) in vec4 color;
layout(location = 0) out vec4 fragColor;

void main() {
    fragColor = vec4(fract(gl_FragCoord.x) > 0.5 ? 1.0 : 0.0, 0.0, 0.0, 1.0);
}

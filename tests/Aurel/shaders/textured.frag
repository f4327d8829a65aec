#version 450

// The colour of a one-colour texture, the material's only binding: a texture
// replaced while running must reach the draw through a rebuilt bind group.
layout(set = 2, binding = 0) uniform sampler2D colorMap;

layout(location = 0) in vec4 color;
layout(location = 0) out vec4 fragColor;

void main() {
    fragColor = texture(colorMap, vec2(0.5, 0.5));
}

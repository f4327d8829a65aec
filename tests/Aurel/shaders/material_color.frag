#version 450

// The colour in the material's own uniform buffer.
layout(std140, set = 2, binding = 0) uniform MaterialColor {
    vec4 color;
} material;

layout(location = 0) in vec4 color;
layout(location = 0) out vec4 fragColor;

void main() {
    fragColor = material.color;
}

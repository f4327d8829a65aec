#version 450
#extension GL_EXT_multiview : require

// One colour per eye, so that a swapped eye shows.
layout(location = 0) in vec4 color;
layout(location = 0) out vec4 fragColor;

void main() {
    fragColor = gl_ViewIndex == 0 ? vec4(0.8, 0.2, 0.4, 1.0) : vec4(0.1, 0.6, 0.9, 1.0);
}

#version 450
// The photograph as it is: no lighting, no blending.

layout(location = 0) in vec2 texCoord;

layout(location = 0) out vec4 fragColor;

layout(set = 2, binding = 2) uniform sampler2D stereoImage;

void main() {
    fragColor = vec4(texture(stereoImage, texCoord).rgb, 1.0);
}

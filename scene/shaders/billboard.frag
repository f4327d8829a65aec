#version 450
// The billboard's picture, blended by its alpha.

layout(location = 0) in vec2 texCoord;

layout(location = 0) out vec4 fragColor;

layout(set = 4, binding = 0) uniform sampler2D picture;

void main() {
    fragColor = texture(picture, texCoord);
}

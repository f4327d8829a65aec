#version 450

// Red/cyan anaglyph: red and green from the left eye, blue from a weighted
// mix of the right eye's channels.
layout(set = 0, binding = 0) uniform sampler2DArray stereoImage;

layout(location = 1) in vec2 texCoord;
layout(location = 0) out vec4 fragColor;

void main()
{
    const vec3 left = texture(stereoImage, vec3(texCoord, 0.0)).rgb;
    const vec3 right = texture(stereoImage, vec3(texCoord, 1.0)).rgb;
    fragColor = vec4(left.r, left.g, dot(right, vec3(0.15, 0.15, 0.7)), 1.0);
}

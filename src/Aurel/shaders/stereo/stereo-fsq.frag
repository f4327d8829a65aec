#version 450

// Shows one eye: the layer of the stereo image named by the push constant.
layout(set = 0, binding = 0) uniform sampler2DArray stereoImage;
layout(push_constant) uniform PushConstants {
    int arrayLayer;
} pushConstants;

layout(location = 1) in vec2 texCoord;
layout(location = 0) out vec4 fragColor;

void main()
{
    fragColor = vec4(texture(stereoImage, vec3(texCoord, float(pushConstants.arrayLayer))).rgb, 1.0);
}

#version 450
#extension GL_GOOGLE_include_directive : require

// Shows one eye: the layer of the stereo image named by the push constant.
#include "composition_eyes.glsl"

layout(location = 1) in vec2 texCoord;
layout(location = 0) out vec4 fragColor;

void main()
{
    fragColor = vec4(eyeColor(pushConstants.arrayLayer, texCoord), 1.0);
}

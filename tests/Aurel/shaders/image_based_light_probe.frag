#version 450
#extension GL_GOOGLE_include_directive : require
// Runs the image-based light functions of the scene shaders once per pixel
// column: column x evaluates case x of the table and writes the result.

#include "image_based_light.glsl"

struct ProbeCase {
    vec4 direction; // xyz: for environmentCoordinate and skyRadiance
    vec4 normal;    // xyz
    vec4 toViewer;  // xyz
    vec4 baseColor; // rgb
    vec4 parameters; // metallic, roughness, what to evaluate (0 coordinate, 1 light, 2 sky)
};

layout(set = 0, binding = 0) uniform ProbeCases {
    ProbeCase cases[16];
};
layout(set = 0, binding = 1) uniform sampler2D irradianceMap;
layout(set = 0, binding = 2) uniform sampler2D specularMap;
layout(set = 0, binding = 3) uniform sampler2D brdfMap;

layout(location = 0) out vec4 result;

void main() {
    ProbeCase c = cases[int(gl_FragCoord.x)];
    int what = int(c.parameters.z);
    if (what == 0)
        result = vec4(environmentCoordinate(c.direction.xyz), 0.0, 1.0);
    else if (what == 1)
        result = vec4(imageBasedLight(irradianceMap, specularMap, brdfMap, c.normal.xyz, c.toViewer.xyz,
                                      c.baseColor.rgb, c.parameters.x, c.parameters.y),
                      1.0);
    else
        result = vec4(skyRadiance(specularMap, c.direction.xyz), 1.0);
}

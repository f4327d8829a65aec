#version 450
#extension GL_GOOGLE_include_directive : require

// Anaglyphs through Dubois's least-squares matrices, for the glasses named by
// variant (CompositionGlasses: red/cyan, green/magenta, amber/blue). The targets hold
// sRGB-encoded values in UNORM formats, so the mix decodes, multiplies in
// linear light and encodes again. arrayLayer names the layer that is the
// left eye (1 when the eyes are swapped).
#include "../../stereo/dubois_matrices.h"

#include "composition_eyes.glsl"

layout(location = 1) in vec2 texCoord;
layout(location = 0) out vec4 fragColor;

// mat3(row0, row1, row2) holds the rows as columns: a row vector times it is
// the matrix times the column vector.
const mat3 kDuboisLeft[3] = mat3[](
    mat3(vec3(AUREL_DUBOIS_LEFT_ROW0), vec3(AUREL_DUBOIS_LEFT_ROW1), vec3(AUREL_DUBOIS_LEFT_ROW2)),
    mat3(vec3(AUREL_DUBOIS_GM_LEFT_ROW0), vec3(AUREL_DUBOIS_GM_LEFT_ROW1), vec3(AUREL_DUBOIS_GM_LEFT_ROW2)),
    mat3(vec3(AUREL_DUBOIS_AB_LEFT_ROW0), vec3(AUREL_DUBOIS_AB_LEFT_ROW1), vec3(AUREL_DUBOIS_AB_LEFT_ROW2)));
const mat3 kDuboisRight[3] = mat3[](
    mat3(vec3(AUREL_DUBOIS_RIGHT_ROW0), vec3(AUREL_DUBOIS_RIGHT_ROW1), vec3(AUREL_DUBOIS_RIGHT_ROW2)),
    mat3(vec3(AUREL_DUBOIS_GM_RIGHT_ROW0), vec3(AUREL_DUBOIS_GM_RIGHT_ROW1), vec3(AUREL_DUBOIS_GM_RIGHT_ROW2)),
    mat3(vec3(AUREL_DUBOIS_AB_RIGHT_ROW0), vec3(AUREL_DUBOIS_AB_RIGHT_ROW1), vec3(AUREL_DUBOIS_AB_RIGHT_ROW2)));

vec3 decodeSrgb(vec3 c)
{
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}

vec3 encodeSrgb(vec3 l)
{
    l = clamp(l, 0.0, 1.0);
    return mix(l * 12.92, 1.055 * pow(l, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), l));
}

void main()
{
    const vec3 left = decodeSrgb(eyeColor(pushConstants.arrayLayer, texCoord));
    const vec3 right = decodeSrgb(eyeColor(1 - pushConstants.arrayLayer, texCoord));
    const int glasses = clamp(pushConstants.variant, 0, 2);
    fragColor = vec4(encodeSrgb(left * kDuboisLeft[glasses] + right * kDuboisRight[glasses]), 1.0);
}

// What every composition program reads: the two-layer stereo image and the
// composition constants (Aurel::Render::CompositionConstants, 24 bytes).
layout(set = 0, binding = 0) uniform sampler2DArray stereoImage;
layout(push_constant) uniform PushConstants {
    // Stereo: the layer shown. The programs that show both eyes: the layer
    // shown as the left eye, 1 when the eyes are swapped.
    int arrayLayer;
    int screenRowOfTop;
    int screenColumnOfLeft;
    int variant;
    // The floating window: shares of the eye image's width masked black at
    // the left eye's left edge and at the right eye's right edge.
    float leftEyeBand;
    float rightEyeBand;
} pushConstants;

// One eye's colour at `uv` of its image. Layer 0 is the left eye as rendered,
// whatever is shown where: the floating window belongs to the eye, not to
// the place on the screen.
vec3 eyeColor(int layer, vec2 uv)
{
    if ((layer == 0 && uv.x < pushConstants.leftEyeBand) ||
        (layer == 1 && uv.x > 1.0 - pushConstants.rightEyeBand))
        return vec3(0.0);
    return texture(stereoImage, vec3(uv, float(layer))).rgb;
}

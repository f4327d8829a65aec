#pragma once

#include <array>

namespace all {

using Float3 = std::array<float, 3>;

// The tunable values of a glossy material, in uniform order of the table of
// showroom materials.
struct GlossyParameters {
    Float3 normalScaling;  // "normalScaling"
    Float3 semInner;       // "semInner": sphere-map tint facing the viewer
    Float3 semOuter;       // "semOuter": sphere-map tint at grazing angles
    float semGain;         // "semGain"
    Float3 difInner;       // "difInner": diffuse tint facing the viewer
    Float3 difOuter;       // "difOuter": diffuse tint at grazing angles
    float difGain;         // "difGain"
    float postVertexColor; // "postVertexColor": weight of the mesh's vertex colours
};

static_assert(sizeof(GlossyParameters) == 18 * sizeof(float));

} // namespace all

#pragma once

#include <QStringView>

namespace all {

// The three texture resource paths of a showroom material, in sampler order.
struct MaterialTextures {
    QStringView semMap;     // sphere map, sampler "semMap"
    QStringView diffuseMap; // sampler "diffuseMap"
    QStringView normalMap;  // sampler "normalMap"
};

} // namespace all

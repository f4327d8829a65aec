#pragma once

namespace TarnFoundation {
class Object;
}

namespace Aurel {
class Texture2D;
}

namespace all {

// The showroom's environment as image-based light: the irradiance and the
// prefiltered specular maps (equirectangular, y up) and the split-sum BRDF
// table, read from the scene folder. Without them (an old or broken scene
// folder) the textures are one blank texel each, `present` is false, and the
// programs that sample them light with a flat ambient instead.
struct EnvironmentMaps {
    Aurel::Texture2D* irradiance = nullptr;
    Aurel::Texture2D* specular = nullptr;
    Aurel::Texture2D* brdf = nullptr;
    // One blank texel, for bindings a material leaves empty.
    Aurel::Texture2D* blank = nullptr;
    bool present = false;
    // The prefiltered map's levels: level m is roughness m / (levels - 1).
    unsigned specularLevels = 1;
};

// Reads the three maps (children of `owner`); a missing or broken one is
// warned about once and leaves all three blank.
EnvironmentMaps loadEnvironmentMaps(TarnFoundation::Object& owner);

} // namespace all

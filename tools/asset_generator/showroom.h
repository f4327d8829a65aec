// The showroom: a car on a turntable floor inside a sky dome. Every node is
// named "<Part>_<Material>" so the viewer can swap in its own materials by
// the name after the last underscore.
#pragma once

#include "mesh.h"

#include <string>
#include <vector>

namespace assetgen {

struct SceneNode {
    std::string name;
    Mesh mesh;
    std::string material() const { return name.substr(name.rfind('_') + 1); }
};

// The material the model file itself carries; the viewer replaces most of them.
struct LoaderMaterial {
    std::string name;
    std::array<float, 4> baseColor{1, 1, 1, 1};
    float metallic = 0;
    float roughness = 0.5f;
    std::array<float, 3> emissive{0, 0, 0};
    std::string baseColorTexture; // file name beside the model, or empty
    std::string normalTexture;
    bool blend = false;
};

std::vector<SceneNode> buildShowroom();
std::vector<LoaderMaterial> showroomMaterials();

} // namespace assetgen

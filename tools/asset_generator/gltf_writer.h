// A small glTF 2.0 writer: one buffer, one mesh with one primitive per node.
#pragma once

#include "showroom.h"

#include <string>
#include <vector>

namespace assetgen {

struct GltfFiles {
    std::string json;
    std::vector<unsigned char> bin;
};

struct GltfOptions {
    std::string binName;  // uri of the external buffer; empty embeds it as a data uri
    bool textures = true; // reference the material textures
    std::string sceneName = "Showroom";
    std::string rootName = "Showroom2303"; // the node above all others
};

GltfFiles writeGltf(const std::vector<SceneNode>& nodes, const std::vector<LoaderMaterial>& materials,
                    const GltfOptions& options);

} // namespace assetgen

// The terrain of Duoscope_Vulkan's scene folder: a heightfield model and the
// texture draped over it.
#pragma once

#include "output.h"

namespace assetgen {

// Writes terrain.obj (positions, texture coordinates and normals; every face
// corner carries all three indices; texture coordinates follow the OBJ
// convention, v = 0 at the bottom row of the image) and terrain.png.
bool writeTerrain(const Output& out);

// Grid resolution: (kTerrainCells)^2 quads, two triangles each.
constexpr int kTerrainCells = 224;

} // namespace assetgen

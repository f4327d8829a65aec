// The model importer's fixtures: a glTF and a GLB with one quad per material
// feature, an OBJ with its material library and texture, an FBX, a PLY and an
// STL, each small and the same on every run.
#pragma once

#include "output.h"

namespace assetgen {

// Writes gltf/, glb/, obj/, fbx/, ply/ and stl/ under the output folder.
bool writeImportFixtures(const Output& out);

} // namespace assetgen

#pragma once

#include "model_import/imported_scene.h"

#include <span>
#include <string_view>

namespace all {

class ImportContext;

// Reads FBX, PLY, STL, 3MF, DAE, 3DS (and glTF 1.0) files with assimp, from
// memory: `suffix` tells assimp which format to expect. Any other file assimp
// asks for comes through the context, from inside the model's folder. Faces
// are fanned into triangles here, points and lines left out, the node tree walked with a
// stack of our own. Throws ImportError.
ImportedScene readWithAssimp(std::span<const unsigned char> bytes, std::string_view suffix,
                             ImportContext& context);

} // namespace all

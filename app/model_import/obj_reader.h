#pragma once

#include "model_import/imported_scene.h"

#include <span>

namespace all {

class ImportContext;

// Reads a Wavefront OBJ file and the material libraries and textures it names
// (through the context, from inside the model's folder). The geometry is
// parsed on several threads (parseObj), material libraries by tinyobjloader.
// Faces are checked and triangulated here: a face of fewer than three
// corners, one naming an element the file does not have or one whose corners
// do not read is left out with a warning. One mesh, a primitive per
// material, both sides drawn. Throws ImportError.
ImportedScene readObj(std::span<const unsigned char> bytes, ImportContext& context);

} // namespace all

#pragma once

#include "model_import/imported_scene.h"

#include <span>

namespace all {

class ImportContext;

// Reads a glTF 2.0 document or GLB file through tinygltf, which gets our file
// callbacks (named files come through the context, confined to the model's
// folder) and our image decoder. The layout of a GLB file and the JSON's
// nesting and buffer views are checked before tinygltf sees them; every
// accessor, index and node afterwards. Throws ImportError.
ImportedScene readGltf(std::span<const unsigned char> bytes, ImportContext& context);

} // namespace all

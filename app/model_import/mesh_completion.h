#pragma once

#include "model_import/imported_scene.h"

namespace all {

// Gives a primitive without normals smooth ones, weighted by face area.
void addMissingNormals(ImportedPrimitive& primitive);
// Gives a primitive with normals and the texture coordinates of `texCoord`
// but no tangents per-vertex tangents for normal mapping.
void addMissingTangents(ImportedPrimitive& primitive, int texCoord);
// Both, for every primitive of the scene; tangents only where a material
// with a normal texture is drawn.
void completeScene(ImportedScene& scene);

} // namespace all

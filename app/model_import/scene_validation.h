#pragma once

#include "model_import/imported_scene.h"

#include <string>

namespace all {

struct ImportLimits;

// The last gate before a renderer sees a scene, whichever reader made it:
// empty when the scene holds to every promise of imported_scene.h, else the
// first broken one. Runs in time linear in the scene, without recursion.
std::string validateImportedScene(const ImportedScene& scene, const ImportLimits& limits);

} // namespace all

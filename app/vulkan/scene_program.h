#pragma once

#include <string>

namespace Aurel {
class Entity;
class SpirVShaderProgram;
} // namespace Aurel

namespace all {

// The scene program `name` ("color" reads scene/color.vert.spv and
// scene/color.frag.spv, relative to the working directory), owned by `root`.
Aurel::SpirVShaderProgram* addSceneProgram(Aurel::Entity& root, const std::string& name);

} // namespace all

#pragma once

#include <glm/vec4.hpp>
#include <string>

namespace Aurel {
class Entity;
class Material;
class SpirVShaderProgram;
} // namespace Aurel

namespace all {

// The scene program `name` ("color" reads scene/color.vert.spv and
// scene/color.frag.spv, relative to the working directory), owned by `root`.
Aurel::SpirVShaderProgram* addSceneProgram(Aurel::Entity& root, const std::string& name);

// A material of one plain colour (the "color" program), owned by `root`.
Aurel::Material* addColourMaterial(Aurel::Entity& root, const std::string& name, const glm::vec4& colour);

} // namespace all

#include "scene_program.h"

#include "Aurel/entity.h"
#include "Aurel/gui/spirv_shader_program.h"

#include <memory>

namespace all {

Aurel::SpirVShaderProgram* addSceneProgram(Aurel::Entity& root, const std::string& name) {
    auto* program = root.addChild(std::make_unique<Aurel::SpirVShaderProgram>());
    program->setObjectName(name);
    program->vertexShader.set("scene/" + name + ".vert.spv");
    program->fragmentShader.set("scene/" + name + ".frag.spv");
    return program;
}

} // namespace all

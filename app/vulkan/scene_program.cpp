#include "scene_program.h"

#include "Aurel/entity.h"
#include "Aurel/gui/spirv_shader_program.h"
#include "common/scene_folder.h"

#include <memory>

namespace all {

Aurel::SpirVShaderProgram* addSceneProgram(Aurel::Entity& root, const std::string& name) {
    auto* program = root.addChild(std::make_unique<Aurel::SpirVShaderProgram>());
    program->setObjectName(name);
    // Built-in shaders come from the program's own scene folder only.
    const QString base = programSceneFilePath(QString::fromStdString(name));
    program->vertexShader.set((base + QStringLiteral(".vert.spv")).toStdString());
    program->fragmentShader.set((base + QStringLiteral(".frag.spv")).toStdString());
    return program;
}

} // namespace all

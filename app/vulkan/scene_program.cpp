/*
 * Adds shader programs and plain-colour materials to a scene as children of a given root entity.
 * Each addColourMaterial call also goes through addSceneProgram, so every colour material gets a
 * program and a uniform buffer of its own. The root owns what is added; the returned pointers are
 * only borrowed from it.
 */
#include "scene_program.h"

#include "Aurel/core/entity.h"
#include "Aurel/scene/material.h"
#include "Aurel/scene/preset_buffer.h"
#include "Aurel/scene/spirv_shader_program.h"
#include "common/scene_folder.h"

#include <cstring>
#include <memory>
#include <vector>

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

Aurel::Material* addColourMaterial(Aurel::Entity& root, const std::string& name, const glm::vec4& colour) {
    // The buffer takes raw bytes, so the colour's four floats are copied in as 16 bytes in the
    // order r, g, b, a.
    std::vector<std::byte> bytes(sizeof(colour));
    std::memcpy(bytes.data(), &colour, sizeof(colour));
    auto* colourBuffer = root.addChild(std::make_unique<Aurel::UniformBuffer>(std::move(bytes)));
    auto* material = root.addChild(std::make_unique<Aurel::Material>());
    material->setObjectName(name);
    material->shaderProgram.set(addSceneProgram(root, "color"));
    material->setUniformBuffer(3, 0, colourBuffer);
    return material;
}

} // namespace all

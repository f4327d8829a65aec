#pragma once

// Scenes for the renderer tests: coloured triangles, each a mesh renderer on
// an entity of its own, drawn with a material whose uniform buffer holds the
// colour. The resources are owned by the root entity.

#include "Aurel/core/entity.h"
#include "Aurel/scene/material.h"
#include "Aurel/scene/mesh.h"
#include "Aurel/scene/mesh_renderer.h"
#include "Aurel/scene/preset_buffer.h"
#include "Aurel/scene/spirv_shader_program.h"

#include <cstring>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

namespace aurel_test {

inline std::string testShader(const std::string& name) {
    return std::string(AUREL_TEST_SHADER_DIR) + "/" + name;
}

struct Triangle {
    Aurel::Mesh* mesh = nullptr;
    Aurel::Material* material = nullptr;
    Aurel::Buffer* uniformBuffer = nullptr;
    Aurel::MeshRenderer* meshRenderer = nullptr;
};

// A shader program of the root from SPIR-V files.
inline Aurel::SpirVShaderProgram* addProgram(Aurel::Entity& root, const std::string& vertexPath,
                                             const std::string& fragmentPath) {
    auto* program = root.addChild(std::make_unique<Aurel::SpirVShaderProgram>());
    program->vertexShader.set(vertexPath);
    program->fragmentShader.set(fragmentPath);
    return program;
}

inline Aurel::SpirVShaderProgram* addColoredTriangleProgram(Aurel::Entity& root) {
    return addProgram(root, testShader("colored_triangle.vert.spv"), testShader("colored_triangle.frag.spv"));
}

// A triangle around the point (cx, cy) in clip space, half a unit across,
// whose colour is whatever `*color` holds when a frame is recorded.
inline Triangle addTriangle(Aurel::Entity& root, Aurel::ShaderProgram* program, const glm::vec4* color,
                            float cx = 0.0f, float cy = 0.0f) {
    Triangle t;
    t.mesh = root.addChild(std::make_unique<Aurel::Mesh>());
    t.mesh->setObjectName("triangle");
    const float positions[9] = {cx - 0.5f, cy - 0.5f, 0.0f, cx + 0.5f, cy - 0.5f, 0.0f, cx, cy + 0.5f, 0.0f};
    std::vector<std::byte> vertexBytes(sizeof(positions));
    std::memcpy(vertexBytes.data(), positions, sizeof(positions));
    t.mesh->setVertices({vertexBytes});
    t.mesh->setVertexFormat(
        {.buffers = {{.binding = 0, .stride = 12}},
         .attributes = {
             {.location = 0, .binding = 0, .format = TarnGpu::Format::R32G32B32_SFLOAT, .offset = 0}}});

    t.uniformBuffer = root.addChild(
        std::make_unique<Aurel::PresetBuffer<1, 2, 16>>(std::vector<std::byte>(sizeof(glm::vec4))));
    t.material = root.addChild(std::make_unique<Aurel::Material>());
    t.material->setObjectName("triangle material");
    t.material->shaderProgram.set(program);
    t.material->setUniformBuffer(0, 0, t.uniformBuffer);
    t.material->setUniformDataGenerator([color](uint32_t, uint32_t) {
        std::vector<std::byte> bytes(sizeof(glm::vec4));
        std::memcpy(bytes.data(), color, sizeof(glm::vec4));
        return bytes;
    });

    auto* entity = root.addChildEntity(std::make_unique<Aurel::Entity>());
    t.meshRenderer = entity->addComponent(std::make_unique<Aurel::MeshRenderer>());
    t.meshRenderer->mesh.set(t.mesh);
    t.meshRenderer->material.set(t.material);
    return t;
}

} // namespace aurel_test

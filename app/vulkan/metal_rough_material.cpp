/*
 * Turns an imported material into one the engine can draw with. metalRoughBlock packs factors,
 * flags and texture transforms into the uniform block; addMetalRoughMaterial copies that block
 * into a buffer and binds it beside the textures and the environment's maps. Buffer and material
 * both become children of the owner passed in, so the returned pointer is not the caller's to
 * delete.
 */
#include "metal_rough_material.h"

#include "Aurel/scene/material.h"
#include "Aurel/scene/preset_buffer.h"
#include "Aurel/scene/spirv_shader_program.h"
#include "Aurel/scene/texture_2d.h"
#include "environment_maps.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace all {

MetalRoughBlock metalRoughBlock(const ImportedMaterial& material, const EnvironmentMaps& environment) {
    MetalRoughBlock block;
    block.baseColorFactor = material.baseColorFactor;
    block.emissive = glm::vec4(material.emissiveFactor * material.emissiveStrength, 0.0f);
    block.factors = {material.metallicFactor, material.roughnessFactor, material.normalScale,
                     material.occlusionStrength};
    block.modes = {float(int(material.alphaMode)), material.alphaCutoff, material.doubleSided ? 1.0f : 0.0f,
                   material.unlit ? 1.0f : 0.0f};
    // The highest level is one less than the count: 6 levels give 5.
    block.environment = {environment.present ? 1.0f : 0.0f, float(environment.specularLevels - 1), 0.0f,
                         0.0f};
    for (int role = 0; role < kTextureRoles; ++role) {
        const ImportedTexture& texture = textureOf(material, TextureRole(role));
        // The rows apply to (u, v, 1). A quarter turn with scale (2, 1) and offset (0.5, 0) has c
        // = 0 and s = 1, giving rows (0, 1, 0.5) and (-2, 0, 0), so (u, v) becomes (v + 0.5, -2u).
        const float c = std::cos(texture.rotation), s = std::sin(texture.rotation);
        const glm::vec2 k = texture.scale, t = texture.offset;
        block.textures[std::size_t(role)] = {
            glm::vec4(c * k.x, s * k.y, t.x, float(texture.texCoord)),
            glm::vec4(-s * k.x, c * k.y, t.y, texture.present() ? 1.0f : 0.0f)};
    }
    return block;
}

Aurel::Material* addMetalRoughMaterial(TarnFoundation::Object& owner, Aurel::SpirVShaderProgram* program,
                                       const ImportedMaterial& material,
                                       const std::array<Aurel::Texture*, kTextureRoles>& textures,
                                       const EnvironmentMaps& environment) {
    const MetalRoughBlock block = metalRoughBlock(material, environment);
    // The struct's bytes go to the program as they are, so a change to the order or type of its
    // fields has to be made in the program's block too.
    std::vector<std::byte> bytes(sizeof block);
    std::memcpy(bytes.data(), &block, sizeof block);
    // Written once: the block never changes while the model is on show.
    auto* buffer = owner.addChild(std::make_unique<Aurel::UniformBuffer>(std::move(bytes)));
    auto* made = owner.addChild(std::make_unique<Aurel::Material>());
    made->setObjectName(material.name.empty() ? std::string("Imported Material") : material.name);
    made->shaderProgram.set(program);
    made->setUniformBuffer(3, 0, buffer);
    // The role's number is also its binding, so reordering TextureRole moves the textures to other
    // bindings.
    for (uint32_t role = 0; role < uint32_t(kTextureRoles); ++role)
        made->setTexture(kMetalRoughTextureSet, role, textures[role] ? textures[role] : environment.blank);
    made->setTexture(kMetalRoughTextureSet, kEnvironmentFirstBinding + 0, environment.irradiance);
    made->setTexture(kMetalRoughTextureSet, kEnvironmentFirstBinding + 1, environment.specular);
    made->setTexture(kMetalRoughTextureSet, kEnvironmentFirstBinding + 2, environment.brdf);
    return made;
}

} // namespace all

#pragma once

#include "model_import/imported_scene.h"
#include "prepared_model.h"

#include <array>
#include <glm/vec4.hpp>

namespace TarnFoundation {
class Object;
}

namespace Aurel {
class Material;
class SpirVShaderProgram;
class Texture;
} // namespace Aurel

namespace all {

struct EnvironmentMaps;

// The uniform block of the metallic-roughness program (set 3, binding 0),
// in std140 layout.
struct MetalRoughBlock {
    glm::vec4 baseColorFactor{1.0f};
    // Emissive factor times emissive strength; w unused.
    glm::vec4 emissive{0.0f};
    // Metallic, roughness, normal scale, occlusion strength.
    glm::vec4 factors{1.0f, 1.0f, 1.0f, 1.0f};
    // Alpha mode (0 opaque, 1 mask, 2 blend), alpha cutoff, double-sided, unlit.
    glm::vec4 modes{0.0f};
    // 1 with image-based light, 0 for the flat ambient; the prefiltered
    // map's highest level; z, w unused.
    glm::vec4 environment{0.0f};
    // Per texture role: the two rows of its coordinate transform; row 0's w
    // picks the coordinate set, row 1's w is 1 when there is a texture.
    std::array<std::array<glm::vec4, 2>, kTextureRoles> textures{};
};
static_assert(sizeof(MetalRoughBlock) == 240, "the block is 240 bytes in the program");

// The block of `material`: KHR_texture_transform as translation x rotation x
// scale, the emissive strength folded into the factor.
MetalRoughBlock metalRoughBlock(const ImportedMaterial& material, const EnvironmentMaps& environment);

// Where the program samples: textures by role at set 4, bindings 0 to 4, the
// environment's irradiance, specular and BRDF maps at bindings 5 to 7.
inline constexpr uint32_t kMetalRoughTextureSet = 4;
inline constexpr uint32_t kEnvironmentFirstBinding = kTextureRoles;

// A material of `program` for `material`, owned by `owner`; `textures` by
// role, null where the material has none (the blank texel is bound there).
Aurel::Material* addMetalRoughMaterial(TarnFoundation::Object& owner, Aurel::SpirVShaderProgram* program,
                                       const ImportedMaterial& material,
                                       const std::array<Aurel::Texture*, kTextureRoles>& textures,
                                       const EnvironmentMaps& environment);

} // namespace all

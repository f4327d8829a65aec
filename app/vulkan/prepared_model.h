#pragma once

#include "model_import/imported_scene.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <optional>
#include <string>
#include <vector>

namespace all {

// One vertex of an imported primitive as the metallic-roughness program reads
// it: the first 32 bytes are the engine's standard layout, so that picking
// finds the positions where it finds them in every other mesh. Attributes the
// file does not have hold their neutral value.
struct ImportedVertex {
    glm::vec3 position{0.0f};                  // location 0
    glm::vec3 normal{0.0f, 0.0f, 1.0f};        // location 1
    glm::vec2 texCoord0{0.0f};                 // location 2
    glm::vec4 tangent{1.0f, 0.0f, 0.0f, 1.0f}; // location 3
    glm::vec2 texCoord1{0.0f};                 // location 4
    glm::vec4 color{1.0f};                     // location 5
};
static_assert(sizeof(ImportedVertex) == 72, "the imported vertex layout has a stride of 72 bytes");

// The roles a material samples a texture in, in the order of its bindings.
enum class TextureRole : int { BaseColor = 0, MetallicRoughness, Normal, Occlusion, Emissive };
inline constexpr int kTextureRoles = 5;

// The texture `material` samples in `role`.
const ImportedTexture& textureOf(const ImportedMaterial& material, TextureRole role);

// An image as a texture of one colour space, with every mip level from the
// full size down to 1x1, 8-bit RGBA, level after level.
struct PreparedTexture {
    int image = -1;
    bool srgb = false;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levels = 1;
    std::vector<uint8_t> texels;
};

// One primitive of one node, placed by the node's world transform.
struct PreparedPrimitive {
    std::string name;
    glm::mat4 world{1.0f};
    // Where its vertices start in PreparedModel::vertices, in bytes.
    uint64_t vertexByteOffset = 0;
    uint32_t vertexCount = 0;
    // 32-bit indices, relative to its own first vertex.
    std::vector<std::byte> indices;
    // Into PreparedModel::materials; the last entry is the default material.
    std::size_t material = 0;
};

struct PreparedMaterial {
    ImportedMaterial source;
    // Into PreparedModel::textures per role; -1 where the material has none.
    std::array<int, kTextureRoles> textures{-1, -1, -1, -1, -1};
};

// What the engine's objects of an imported scene are made from, prepared on
// the loading thread so that the GUI thread only hands the bytes over: the
// vertices of every primitive interleaved into one array (one vertex buffer
// for the whole model), indices per primitive, textures with their mip levels.
struct PreparedModel {
    std::vector<std::byte> vertices;
    std::vector<PreparedPrimitive> primitives;
    std::vector<PreparedMaterial> materials;
    std::vector<PreparedTexture> textures;
    // The box around every drawn vertex in world coordinates; none without one.
    std::optional<std::array<glm::vec3, 2>> box;
};

// Interleaves, places and mip-maps `scene`, leaving it empty. Nothing when
// `cancel` reads true on the way.
std::optional<PreparedModel> prepareModel(ImportedScene&& scene, const std::atomic<bool>* cancel = nullptr);

// The levels below a `width` x `height` RGBA image, each half the one above
// (rounded down, at least 1), every texel the mean of the ones it covers;
// sRGB texels are averaged as light, not as their codes. `texels` holds level
// 0 and gets the others appended. Returns the number of levels.
uint32_t appendMipLevels(std::vector<uint8_t>& texels, uint32_t width, uint32_t height, bool srgb);

} // namespace all

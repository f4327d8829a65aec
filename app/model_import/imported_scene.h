#pragma once

#include <array>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

namespace all {

// A scene read from a model file, in one neutral form for both programs. It
// leaves the importer only after every check passed (validateImportedScene):
// indices below their vertex count, attribute arrays as long as the
// positions, finite numbers, parents before their children, every material,
// mesh and image index in range.

enum class ImportedWrap : std::uint8_t { Repeat, ClampToEdge, MirroredRepeat };

// Magnification uses only Nearest and Linear; minification any of them.
enum class ImportedFilter : std::uint8_t {
    Nearest,
    Linear,
    NearestMipmapNearest,
    LinearMipmapNearest,
    NearestMipmapLinear,
    LinearMipmapLinear,
};

// How a texture is read. The defaults are what a glTF file means when it names
// no sampler: repeat, linear magnification and trilinear minification.
struct ImportedSampler {
    ImportedWrap wrapS = ImportedWrap::Repeat;
    ImportedWrap wrapT = ImportedWrap::Repeat;
    ImportedFilter magFilter = ImportedFilter::Linear;
    ImportedFilter minFilter = ImportedFilter::LinearMipmapLinear;

    bool operator==(const ImportedSampler&) const = default;
};

// A texture as a material uses it: which image, which coordinate set, the
// sampler, and the transform of KHR_texture_transform (identity when absent).
struct ImportedTexture {
    int image = -1;   // -1: no texture
    int texCoord = 0; // 0 or 1
    glm::vec2 offset{0.0f};
    float rotation = 0.0f; // radians, counter-clockwise
    glm::vec2 scale{1.0f};
    ImportedSampler sampler;

    bool present() const { return image >= 0; }
    bool transformed() const {
        return offset != glm::vec2(0.0f) || rotation != 0.0f || scale != glm::vec2(1.0f);
    }
};

enum class ImportedAlphaMode { Opaque, Mask, Blend };

// A metallic-roughness material; specular-glossiness and Phong materials
// arrive converted.
struct ImportedMaterial {
    std::string name;
    glm::vec4 baseColorFactor{1.0f};
    ImportedTexture baseColorTexture;
    float metallicFactor = 1.0f;
    float roughnessFactor = 1.0f;
    // Roughness in green, metalness in blue.
    ImportedTexture metallicRoughnessTexture;
    ImportedTexture normalTexture;
    float normalScale = 1.0f;
    ImportedTexture occlusionTexture;
    float occlusionStrength = 1.0f;
    ImportedTexture emissiveTexture;
    glm::vec3 emissiveFactor{0.0f};
    // KHR_materials_emissive_strength: multiplies emissiveFactor.
    float emissiveStrength = 1.0f;
    ImportedAlphaMode alphaMode = ImportedAlphaMode::Opaque;
    float alphaCutoff = 0.5f;
    bool doubleSided = false;
    // KHR_materials_unlit: the base colour as it stands, no lighting.
    bool unlit = false;
};

// Decoded pixels, 8-bit RGBA, rows from the top.
struct ImportedImage {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// One draw: a triangle list. Every attribute array is empty or as long as
// `positions`.
struct ImportedPrimitive {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    // xyz tangent, w the sign of the bitangent.
    std::vector<glm::vec4> tangents;
    std::array<std::vector<glm::vec2>, 2> texCoords;
    std::vector<glm::vec4> colors;
    std::vector<std::uint32_t> indices;
    int material = -1; // -1: the default material
};

struct ImportedMesh {
    std::string name;
    std::vector<ImportedPrimitive> primitives;
};

struct ImportedNode {
    std::string name;
    int parent = -1; // always below this node's own index
    glm::mat4 local{1.0f};
    int mesh = -1;
};

struct ImportedScene {
    // Parents come before their children, so one pass in order composes the
    // world transforms.
    std::vector<ImportedNode> nodes;
    std::vector<ImportedMesh> meshes;
    std::vector<ImportedMaterial> materials;
    std::vector<ImportedImage> images;

    // The world transform of every node, in node order.
    std::vector<glm::mat4> worldTransforms() const;
};

} // namespace all

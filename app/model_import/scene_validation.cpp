/*
 * Walks a scene once and gives back the text of the first broken rule, or an empty string when
 * none is broken. Nodes are checked first, then the primitives of the meshes, the textures of the
 * materials and last the images, so a scene with several faults reports the earliest in that
 * order. Indices are compared with the size of the array they point into, and -1 stands for
 * "none", so code that runs afterwards needs only a test for negative values. The helpers report
 * in the same way, and the scene is never changed.
 */
#include "model_import/scene_validation.h"

#include "model_import/model_importer.h"

#include <cmath>

namespace all {

namespace {

// NaN and both infinities fail. NaN needs its own test because it compares false with everything
// and would slip through an ordinary range check.
bool finite(const glm::vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool finite(const glm::vec4& v) {
    return finite(glm::vec3(v)) && std::isfinite(v.w);
}
// A glm matrix is indexed by column, so these are four vec4 tests that together cover all sixteen
// elements.
bool finite(const glm::mat4& m) {
    return finite(m[0]) && finite(m[1]) && finite(m[2]) && finite(m[3]);
}

// The finite() overloads have to stand above this template: the glm argument types lead lookup at
// instantiation only into glm's namespace, not into this one. An empty vector passes, which is
// what lets absent attributes through in checkPrimitive.
template <typename T>
bool allFinite(const std::vector<T>& values) {
    for (const T& value : values)
        if (!finite(value))
            return false;
    return true;
}

std::string checkTexture(const ImportedTexture& texture, const ImportedScene& scene) {
    // The sign is tested before the cast, since a negative int becomes a huge size_t. With 3
    // images, -1 to 2 pass while -2 and 3 are refused.
    if (texture.image < -1 || (texture.image >= 0 && std::size_t(texture.image) >= scene.images.size()))
        return "a material names image " + std::to_string(texture.image) + " of " +
               std::to_string(scene.images.size());
    if (texture.texCoord != 0 && texture.texCoord != 1)
        return "a material uses texture coordinate set " + std::to_string(texture.texCoord) +
               " (only 0 and 1 are read)";
    if (!finite(texture.offset) || !finite(texture.scale) || !std::isfinite(texture.rotation))
        return "a texture transform that is not finite";
    const ImportedSampler& sampler = texture.sampler;
    // Enumerations are compared by their stored number, because one filled from raw bytes can hold
    // a value that has no enumerator. MirroredRepeat is taken as the highest wrap value, so an
    // enumerator placed after it would be refused until this line changes.
    for (const ImportedWrap wrap : {sampler.wrapS, sampler.wrapT})
        if (std::uint8_t(wrap) > std::uint8_t(ImportedWrap::MirroredRepeat))
            return "a texture of wrap mode " + std::to_string(int(wrap));
    // Magnification stops at Linear; the filters beyond it, which choose between mipmap levels,
    // are accepted for minification only.
    if (std::uint8_t(sampler.magFilter) > std::uint8_t(ImportedFilter::Linear))
        return "a texture magnified with filter " + std::to_string(int(sampler.magFilter));
    if (std::uint8_t(sampler.minFilter) > std::uint8_t(ImportedFilter::LinearMipmapLinear))
        return "a texture minified with filter " + std::to_string(int(sampler.minFilter));
    return {};
}

std::string checkPrimitive(const ImportedPrimitive& primitive, const ImportedScene& scene) {
    const std::size_t count = primitive.positions.size();
    // Indices are 32 bits wide, so the vertex count has to stay within that range too.
    if (count > std::size_t(UINT32_MAX))
        return "a mesh with more than 2^32 vertices";
    // The positions fix the vertex count, and every other attribute is either absent or holds one
    // value per vertex. With 4 positions, 0 or 4 normals pass and 3 do not.
    const auto sized = [count](const auto& values) { return values.empty() || values.size() == count; };
    if (!sized(primitive.normals) || !sized(primitive.tangents) || !sized(primitive.texCoords[0]) ||
        !sized(primitive.texCoords[1]) || !sized(primitive.colors))
        return "a mesh whose attributes differ in length";
    if (!allFinite(primitive.positions))
        return "a vertex position that is not a finite number";
    if (!allFinite(primitive.normals) || !allFinite(primitive.tangents) ||
        !allFinite(primitive.texCoords[0]) || !allFinite(primitive.texCoords[1]) ||
        !allFinite(primitive.colors))
        return "a vertex attribute that is not a finite number";
    // An empty index list passes, as 0 is a multiple of three.
    if (primitive.indices.size() % 3 != 0)
        return "a triangle list whose index count is no multiple of three";
    // A primitive without positions has a count of 0, so any index at all fails here.
    for (std::uint32_t index : primitive.indices)
        if (index >= count)
            return "index " + std::to_string(index) + " past the mesh's " + std::to_string(count) +
                   " vertices";
    if (primitive.material < -1 ||
        (primitive.material >= 0 && std::size_t(primitive.material) >= scene.materials.size()))
        return "a mesh names material " + std::to_string(primitive.material) + " of " +
               std::to_string(scene.materials.size());
    return {};
}

} // namespace

std::string validateImportedScene(const ImportedScene& scene, const ImportLimits& limits) {
    if (scene.nodes.size() > limits.maxNodes)
        return "more than " + std::to_string(limits.maxNodes) + " nodes";
    // Parents come first, so each node's depth is its parent's plus one.
    std::vector<int> depth(scene.nodes.size(), 0);
    for (std::size_t i = 0; i < scene.nodes.size(); ++i) {
        const ImportedNode& node = scene.nodes[i];
        // A parent must have a smaller index than its child. That rules out cycles and
        // self-parenting without a graph search, and it means the parent's depth is already filled
        // in when the next step reads it. Node 2 may name 0 or 1, but not 2.
        if (node.parent < -1 || (node.parent >= 0 && std::size_t(node.parent) >= i))
            return "node " + std::to_string(i) + " comes before its parent";
        // A root counts as level 1, so with a limit of 3 a chain of three nodes passes and a
        // fourth below it fails.
        depth[i] = node.parent < 0 ? 1 : depth[std::size_t(node.parent)] + 1;
        if (depth[i] > limits.maxNodeDepth)
            return "a node tree deeper than " + std::to_string(limits.maxNodeDepth) + " levels";
        if (node.mesh < -1 || (node.mesh >= 0 && std::size_t(node.mesh) >= scene.meshes.size()))
            return "node " + std::to_string(i) + " names mesh " + std::to_string(node.mesh) + " of " +
                   std::to_string(scene.meshes.size());
        if (!finite(node.local))
            return "node " + std::to_string(i) + " has a transform that is not finite";
    }
    for (const ImportedMesh& mesh : scene.meshes)
        for (const ImportedPrimitive& primitive : mesh.primitives)
            if (std::string problem = checkPrimitive(primitive, scene); !problem.empty())
                return problem;
    // All five slots are checked even where a slot names no image, so an unused slot must still
    // hold a valid sampler, transform and coordinate set.
    for (const ImportedMaterial& material : scene.materials)
        for (const ImportedTexture* texture :
             {&material.baseColorTexture, &material.metallicRoughnessTexture, &material.normalTexture,
              &material.occlusionTexture, &material.emissiveTexture})
            if (std::string problem = checkTexture(*texture, scene); !problem.empty())
                return problem;
    // The signs are tested first, as a negative side would turn huge in the cast. Each side is
    // widened before multiplying, so the product is not computed in int. A 2 x 3 image needs
    // exactly 24 bytes.
    for (const ImportedImage& image : scene.images)
        if (image.width <= 0 || image.height <= 0 ||
            image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4u)
            return "image \"" + image.name + "\" whose pixels do not match its size";
    return {};
}

} // namespace all

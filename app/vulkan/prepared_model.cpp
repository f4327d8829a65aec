/*
 * Flattens an imported scene into data ready for the engine: mip-mapped textures, materials that
 * refer to them by index, one vertex array for all primitives, indices per primitive and a
 * bounding box. prepareModel works in that order because the materials decide which textures are
 * made, and the pixels can be moved out only once their uses are counted. It consumes the scene,
 * and it looks at the cancel flag before each texture and each node with a mesh.
 */
#include "prepared_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/common.hpp>
#include <map>
#include <utility>

namespace all {

namespace {

// A null flag means the work can't be cancelled. Relaxed order is enough, since the flag announces
// no other data.
bool cancelled(const std::atomic<bool>* cancel) {
    return cancel && cancel->load(std::memory_order_relaxed);
}

// The sRGB curve in both directions. Decoding has only 256 possible inputs and uses a table;
// encoding takes arbitrary means and is computed.
struct SrgbTables {
    std::array<float, 256> toLinear{};
    SrgbTables() {
        for (int i = 0; i < 256; ++i) {
            const float c = float(i) / 255.0f;
            // Code 128 decodes to about 0.216, well below half.
            toLinear[std::size_t(i)] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
        }
    }
    static uint8_t encode(float linear) {
        const float c =
            linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
        // Adding 0.5 rounds to the nearest code. The clamp comes before the cast because
        // converting an out-of-range float to an integer is undefined.
        return uint8_t(std::clamp(c * 255.0f + 0.5f, 0.0f, 255.0f));
    }
};

const SrgbTables& srgbTables() {
    // Built on the first call; the language runs this initialisation once even when several
    // threads arrive together.
    static const SrgbTables tables;
    return tables;
}

// Colours are stored as the eye sees them; everything else as numbers.
bool isColourRole(TextureRole role) {
    return role == TextureRole::BaseColor || role == TextureRole::Emissive;
}

} // namespace

// The result refers into `material` and lives no longer than it does. Emissive leaves the switch
// for the last return, which a value outside the enumeration would reach as well.
const ImportedTexture& textureOf(const ImportedMaterial& material, TextureRole role) {
    switch (role) {
    case TextureRole::BaseColor:
        return material.baseColorTexture;
    case TextureRole::MetallicRoughness:
        return material.metallicRoughnessTexture;
    case TextureRole::Normal:
        return material.normalTexture;
    case TextureRole::Occlusion:
        return material.occlusionTexture;
    case TextureRole::Emissive:
        break;
    }
    return material.emissiveTexture;
}

// Appends each smaller level, tightly packed, down to 1x1 and returns the count including the
// first. On entry `texels` must hold exactly width x height x 4 bytes, since the first new level
// starts at its end. A 4x2 image grows from 32 bytes by 8 and 4 to 44, and the result is 3.
uint32_t appendMipLevels(std::vector<uint8_t>& texels, uint32_t width, uint32_t height, bool srgb) {
    const SrgbTables& tables = srgbTables();
    uint32_t levels = 1;
    // An offset rather than a pointer, because the resize below may move the storage.
    std::size_t source = 0;
    while (width > 1 || height > 1) {
        const uint32_t w = std::max(1u, width / 2);
        const uint32_t h = std::max(1u, height / 2);
        const std::size_t target = texels.size();
        texels.resize(target + std::size_t(w) * h * 4);
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                // The 2x2 texels above, or the one row or column an odd or
                // thin level has.
                const uint32_t x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
                // On a level one texel wide x0 and x1 are both 0, so that texel is counted twice
                // and dividing by 4 still gives the mean.
                const uint32_t y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
                for (int c = 0; c < 4; ++c) {
                    float sum = 0.0f;
                    for (const uint32_t sy : {y0, y1})
                        for (const uint32_t sx : {x0, x1}) {
                            const uint8_t code =
                                texels[source + (std::size_t(sy) * width + sx) * 4 + std::size_t(c)];
                            // Colours are averaged as linear light: two black and two white texels
                            // give code 188, where averaging the codes would give 128. Alpha is a
                            // plain number even in an sRGB texture, so it skips the curve.
                            sum += srgb && c < 3 ? tables.toLinear[code] : float(code) / 255.0f;
                        }
                    const float mean = sum / 4.0f;
                    texels[target + (std::size_t(y) * w + x) * 4 + std::size_t(c)] =
                        srgb && c < 3 ? SrgbTables::encode(mean)
                                      : uint8_t(std::clamp(mean * 255.0f + 0.5f, 0.0f, 255.0f));
                }
            }
        }
        source = target;
        width = w;
        height = h;
        ++levels;
    }
    return levels;
}

// Empties `scene` step by step, materials first and then pixels. After a cancel it is left half
// emptied and must not be used again.
std::optional<PreparedModel> prepareModel(ImportedScene&& scene, const std::atomic<bool>* cancel) {
    PreparedModel model;

    // Textures by (image, colour space), made for the roles that use them.
    std::map<std::pair<int, bool>, int> textureSlots;
    // Gives the texture's index in model.textures, or -1 when the reference is absent, names no
    // image or names one whose pixels don't match its size. An image used for base colour and
    // emissive shares one entry; used for base colour and normals it gets two, because their mip
    // levels are averaged differently.
    const auto textureFor = [&](const ImportedTexture& reference, TextureRole role) {
        if (!reference.present() || std::size_t(reference.image) >= scene.images.size())
            return -1;
        const ImportedImage& image = scene.images[std::size_t(reference.image)];
        if (image.width <= 0 || image.height <= 0 ||
            image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4)
            return -1;
        const std::pair key{reference.image, isColourRole(role)};
        if (const auto found = textureSlots.find(key); found != textureSlots.end())
            return found->second;
        const int slot = int(model.textures.size());
        textureSlots.emplace(key, slot);
        // The texels stay empty until every material has been seen.
        model.textures.push_back({.image = reference.image,
                                  .srgb = key.second,
                                  .width = uint32_t(image.width),
                                  .height = uint32_t(image.height)});
        return slot;
    };
    model.materials.reserve(scene.materials.size() + 1);
    for (ImportedMaterial& source : scene.materials) {
        PreparedMaterial material;
        for (int role = 0; role < kTextureRoles; ++role)
            material.textures[std::size_t(role)] =
                textureFor(textureOf(source, TextureRole(role)), TextureRole(role));
        // Moved only after the loop above has read its texture references.
        material.source = std::move(source);
        model.materials.push_back(std::move(material));
    }
    // For primitives that name none.
    model.materials.push_back({.source = ImportedMaterial{.name = "Default Material"}});

    // The pixels, each image copied once per colour space it is used in (and
    // moved for the last), then mip-mapped.
    std::vector<int> uses(scene.images.size(), 0);
    for (const PreparedTexture& texture : model.textures)
        ++uses[std::size_t(texture.image)];
    for (PreparedTexture& texture : model.textures) {
        if (cancelled(cancel))
            return std::nullopt;
        std::vector<uint8_t>& rgba = scene.images[std::size_t(texture.image)].rgba;
        // For an image with two uses, the first texture copies the pixels (count down to 1) and
        // the second takes them (count 0).
        texture.texels = --uses[std::size_t(texture.image)] == 0 ? std::move(rgba) : rgba;
        // The size check in textureFor ensures the exact byte count that appendMipLevels relies
        // on.
        texture.levels = appendMipLevels(texture.texels, texture.width, texture.height, texture.srgb);
    }
    // Frees the pixels no texture took before the vertex array is allocated.
    scene.images.clear();

    // Every drawn primitive, in node order.
    const std::vector<glm::mat4> worlds = scene.worldTransforms();
    // This count must skip the same nodes and primitives as the writing loop below; a primitive
    // written but not counted would run past the end of the vertices.
    std::size_t vertexCount = 0, primitiveCount = 0;
    for (const ImportedNode& node : scene.nodes)
        if (node.mesh >= 0)
            for (const ImportedPrimitive& primitive : scene.meshes[std::size_t(node.mesh)].primitives) {
                if (primitive.indices.empty())
                    continue;
                vertexCount += primitive.positions.size();
                ++primitiveCount;
            }
    model.vertices.resize(vertexCount * sizeof(ImportedVertex));
    model.primitives.reserve(primitiveCount);
    // Starts inside out, so the first point sets both ends.
    glm::vec3 minimum(std::numeric_limits<float>::max()), maximum(std::numeric_limits<float>::lowest());
    std::size_t written = 0;
    for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
        const ImportedNode& node = scene.nodes[n];
        if (node.mesh < 0)
            continue;
        if (cancelled(cancel))
            return std::nullopt;
        // A mesh used by several nodes is read again for each.
        for (const ImportedPrimitive& primitive : scene.meshes[std::size_t(node.mesh)].primitives) {
            if (primitive.indices.empty())
                continue;
            const std::size_t count = primitive.positions.size();
            // `written` counts vertices, not bytes. The array has its full size already, so this
            // pointer stays valid.
            auto* out = reinterpret_cast<ImportedVertex*>(model.vertices.data()) + written;
            glm::vec3 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
            for (std::size_t i = 0; i < count; ++i) {
                // A fresh vertex each time keeps ImportedVertex's defaults for attributes the
                // primitive lacks. An attribute it does have must be as long as the positions,
                // because it is read with the same index.
                ImportedVertex vertex;
                vertex.position = primitive.positions[i];
                if (!primitive.normals.empty())
                    vertex.normal = primitive.normals[i];
                if (!primitive.tangents.empty())
                    vertex.tangent = primitive.tangents[i];
                if (!primitive.texCoords[0].empty())
                    vertex.texCoord0 = primitive.texCoords[0][i];
                if (!primitive.texCoords[1].empty())
                    vertex.texCoord1 = primitive.texCoords[1][i];
                if (!primitive.colors.empty())
                    vertex.color = primitive.colors[i];
                std::memcpy(out + i, &vertex, sizeof vertex);
                low = glm::min(low, vertex.position);
                high = glm::max(high, vertex.position);
            }
            // The box of the local box's corners in the world: a little loose
            // under rotation, never too small.
            const glm::mat4& world = worlds[n];
            for (int corner = 0; corner < 8; ++corner) {
                // Each bit of `corner` picks one axis: 5 is binary 101 and takes high x, low y and
                // high z.
                const glm::vec3 local(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y,
                                      corner & 4 ? high.z : low.z);
                const glm::vec3 p = glm::vec3(world * glm::vec4(local, 1.0f));
                minimum = glm::min(minimum, p);
                maximum = glm::max(maximum, p);
            }

            PreparedPrimitive prepared;
            prepared.name = node.name;
            prepared.world = world;
            // After a first primitive of 100 vertices the second starts at byte 7200. Its indices
            // are copied unchanged and still count from its own first vertex, so they work only
            // together with this offset.
            prepared.vertexByteOffset = uint64_t(written) * sizeof(ImportedVertex);
            prepared.vertexCount = uint32_t(count);
            prepared.indices.resize(primitive.indices.size() * sizeof(uint32_t));
            std::memcpy(prepared.indices.data(), primitive.indices.data(), prepared.indices.size());
            // A missing or out-of-range index falls back to the default material, which was added
            // last. scene.materials has been moved from element by element but keeps its size.
            prepared.material =
                primitive.material >= 0 && std::size_t(primitive.material) < scene.materials.size()
                    ? std::size_t(primitive.material)
                    : model.materials.size() - 1;
            model.primitives.push_back(std::move(prepared));
            written += count;
        }
    }
    // The box is set only when something is drawn and no axis is still inside out; a NaN bound
    // fails the comparison as well.
    if (!model.primitives.empty() && glm::all(glm::lessThanEqual(minimum, maximum)))
        model.box = std::array{minimum, maximum};
    scene = {};
    return model;
}

} // namespace all

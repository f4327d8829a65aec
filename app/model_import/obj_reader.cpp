#include "model_import/obj_reader.h"

#include "model_import/image_decoder.h"
#include "model_import/import_context.h"

#include <cmath>
#include <map>
#include <sstream>
#include <tiny_obj_loader.h>
#include <unordered_map>

namespace all {

namespace {

struct CornerKey {
    int position;
    int texCoord;
    int normal;
    bool operator==(const CornerKey&) const = default;
};

struct CornerHash {
    std::size_t operator()(const CornerKey& key) const {
        return std::size_t(key.position) * 73856093u ^ std::size_t(key.texCoord) * 19349663u ^
               std::size_t(key.normal) * 83492791u;
    }
};

// The faces of one material, their corners shared where position, texture
// coordinate and normal are the same.
struct Batch {
    ImportedPrimitive primitive;
    std::unordered_map<CornerKey, std::uint32_t, CornerHash> corners;
    bool hasTexCoords = false;
    bool hasNormals = false;
};

// What tinyobjloader's callbacks fill. Faces are triangulated here, not by
// tinyobjloader: its own triangulation stores corner counts in a byte and
// takes time quadratic in a polygon's corners.
struct ObjState {
    ImportContext& context;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> texCoords;
    std::vector<glm::vec3> normals;
    std::map<int, Batch> batches; // by material; -1 the default
    int material = -1;
    std::vector<tinyobj::material_t> materials;
    std::size_t dropped = 0;
    std::size_t outOfRange = 0;
    std::size_t lines = 0;
    bool cancelled = false;
};

// An OBJ index (1-based, negative counts back from the last element, 0
// absent) as a position in `size` elements; -1 when absent, -2 when out of
// range.
int resolve(int index, std::size_t size) {
    if (index == 0)
        return -1;
    const long long resolved = index > 0 ? (long long)index - 1 : (long long)size + index;
    return resolved >= 0 && resolved < (long long)size ? int(resolved) : -2;
}

void onVertex(void* user, tinyobj::real_t x, tinyobj::real_t y, tinyobj::real_t z, tinyobj::real_t) {
    static_cast<ObjState*>(user)->positions.emplace_back(x, y, z);
}
void onNormal(void* user, tinyobj::real_t x, tinyobj::real_t y, tinyobj::real_t z) {
    static_cast<ObjState*>(user)->normals.emplace_back(x, y, z);
}
void onTexCoord(void* user, tinyobj::real_t u, tinyobj::real_t v, tinyobj::real_t) {
    // OBJ counts v from the bottom of the picture, the scene from the top.
    static_cast<ObjState*>(user)->texCoords.emplace_back(u, 1.0f - v);
}
void onMaterial(void* user, const char*, int material) {
    static_cast<ObjState*>(user)->material = material;
}

void onFace(void* user, tinyobj::index_t* indices, int count) {
    auto& state = *static_cast<ObjState*>(user);
    if (state.cancelled || (++state.lines % 4096 == 0 && state.context.cancelRequested())) {
        state.cancelled = true;
        return;
    }
    if (count < 3) {
        ++state.dropped;
        return;
    }
    std::vector<CornerKey> keys(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const CornerKey key{resolve(indices[i].vertex_index, state.positions.size()),
                            resolve(indices[i].texcoord_index, state.texCoords.size()),
                            resolve(indices[i].normal_index, state.normals.size())};
        if (key.position < 0 || key.texCoord == -2 || key.normal == -2) {
            ++state.outOfRange;
            return;
        }
        keys[std::size_t(i)] = key;
    }
    const int material =
        state.material >= 0 && std::size_t(state.material) < state.materials.size() ? state.material : -1;
    Batch& batch = state.batches[material];
    std::vector<std::uint32_t> corners(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        auto [it, added] =
            batch.corners.try_emplace(keys[i], std::uint32_t(batch.primitive.positions.size()));
        if (added) {
            ImportedPrimitive& p = batch.primitive;
            p.positions.push_back(state.positions[std::size_t(keys[i].position)]);
            p.texCoords[0].push_back(keys[i].texCoord >= 0 ? state.texCoords[std::size_t(keys[i].texCoord)]
                                                           : glm::vec2(0.0f));
            p.normals.push_back(keys[i].normal >= 0 ? state.normals[std::size_t(keys[i].normal)]
                                                    : glm::vec3(0.0f));
            batch.hasTexCoords |= keys[i].texCoord >= 0;
            batch.hasNormals |= keys[i].normal >= 0;
        }
        corners[i] = it->second;
    }
    // A fan: polygons of OBJ files are convex as a rule.
    for (std::size_t i = 2; i < corners.size(); ++i)
        batch.primitive.indices.insert(batch.primitive.indices.end(),
                                       {corners[0], corners[i - 1], corners[i]});
}

void onMaterialLibrary(void* user, const tinyobj::material_t* materials, int count) {
    auto& state = *static_cast<ObjState*>(user);
    state.materials.assign(materials, materials + std::max(count, 0));
}

// Material libraries come from inside the model's folder, through the context.
class ConfinedMaterialReader : public tinyobj::MaterialReader {
public:
    explicit ConfinedMaterialReader(ImportContext& context)
        : m_context(context) {}

    bool operator()(const std::string& name, std::vector<tinyobj::material_t>* materials,
                    std::map<std::string, int>* names, std::string* warn, std::string* err) override {
        std::string reason;
        const std::vector<unsigned char> bytes = m_context.readResource(name, reason);
        if (bytes.empty()) {
            if (reason.find("model's folder") != std::string::npos && confinementError.empty())
                confinementError = reason;
            else
                m_context.warn("left out the materials of " +
                               (reason.empty() ? name + ": an empty file" : reason));
            return false;
        }
        std::istringstream stream(std::string(bytes.begin(), bytes.end()));
        tinyobj::LoadMtl(names, materials, &stream, warn, err);
        return true;
    }

    std::string confinementError;

private:
    ImportContext& m_context;
};

class ObjMaterials {
public:
    ObjMaterials(ImportContext& context, ImportedScene& scene)
        : m_context(context)
        , m_scene(scene) {}

    // For faces without a material: a light grey.
    static ImportedMaterial plain() {
        ImportedMaterial material;
        material.baseColorFactor = glm::vec4(0.8f, 0.8f, 0.8f, 1.0f);
        material.metallicFactor = 0.0f;
        material.roughnessFactor = 0.6f;
        material.doubleSided = true;
        return material;
    }

    ImportedMaterial convert(const tinyobj::material_t& source) {
        ImportedMaterial material;
        material.name = source.name;
        // OBJ knows no sides: both are drawn, as viewers of OBJ files do.
        material.doubleSided = true;
        material.baseColorFactor = glm::vec4(source.diffuse[0], source.diffuse[1], source.diffuse[2],
                                             std::clamp(float(source.dissolve), 0.0f, 1.0f));
        if (material.baseColorFactor.a < 1.0f)
            material.alphaMode = ImportedAlphaMode::Blend;
        material.metallicFactor = std::clamp(float(source.metallic), 0.0f, 1.0f);
        // Phong's exponent as a roughness, unless the file gives one (Pr).
        material.roughnessFactor =
            source.roughness > 0.0f
                ? std::clamp(float(source.roughness), 0.0f, 1.0f)
                : std::clamp(std::sqrt(2.0f / (std::max(float(source.shininess), 0.0f) + 2.0f)), 0.0f, 1.0f);
        material.emissiveFactor = glm::vec3(source.emission[0], source.emission[1], source.emission[2]);
        material.baseColorTexture = texture(source.diffuse_texname);
        material.normalTexture = texture(source.normal_texname);
        material.emissiveTexture = texture(source.emissive_texname);
        if (material.emissiveTexture.present() && material.emissiveFactor == glm::vec3(0.0f))
            material.emissiveFactor = glm::vec3(1.0f);
        return material;
    }

    std::string confinementError;

private:
    ImportedTexture texture(const std::string& name) {
        ImportedTexture texture;
        if (name.empty())
            return texture;
        if (auto it = m_images.find(name); it != m_images.end()) {
            texture.image = it->second;
            return texture;
        }
        m_context.pollCancel();
        std::string reason;
        const std::vector<unsigned char> bytes = m_context.readResource(name, reason);
        std::optional<ImportedImage> image;
        if (!bytes.empty())
            image = decodeImage(bytes, name, m_context, reason);
        if (image) {
            texture.image = int(m_scene.images.size());
            m_scene.images.push_back(std::move(*image));
        } else if (reason.find("model's folder") != std::string::npos) {
            if (confinementError.empty())
                confinementError = reason;
        } else {
            m_context.warn("left out " + (reason.empty() ? name + ": an empty file" : reason));
        }
        m_images[name] = texture.image;
        return texture;
    }

    ImportContext& m_context;
    ImportedScene& m_scene;
    std::map<std::string, int> m_images;
};

} // namespace

ImportedScene readObj(std::span<const unsigned char> bytes, ImportContext& context) {
    ObjState state{context};
    tinyobj::callback_t callbacks;
    callbacks.vertex_cb = &onVertex;
    callbacks.normal_cb = &onNormal;
    callbacks.texcoord_cb = &onTexCoord;
    callbacks.index_cb = &onFace;
    callbacks.usemtl_cb = &onMaterial;
    callbacks.mtllib_cb = &onMaterialLibrary;
    ConfinedMaterialReader materialReader(context);
    std::istringstream stream(std::string(bytes.begin(), bytes.end()));
    std::string warning, error;
    const bool parsed =
        tinyobj::LoadObjWithCallback(stream, callbacks, &state, &materialReader, &warning, &error);
    if (state.cancelled)
        throw ImportCancelled();
    if (!materialReader.confinementError.empty())
        throw ImportError(materialReader.confinementError);
    if (!parsed)
        throw ImportError("the OBJ file does not read: " + error.substr(0, error.find('\n')));
    context.progress(0.6f);
    if (state.dropped > 0)
        context.warn("left out " + std::to_string(state.dropped) + " faces of fewer than three corners");
    if (state.outOfRange > 0)
        context.warn("left out " + std::to_string(state.outOfRange) +
                     " faces that name vertices, texture coordinates or normals the file does not have");

    ImportedScene scene;
    ObjMaterials materials(context, scene);
    std::map<int, int> materialIndex;
    ImportedMesh mesh;
    for (auto& [material, batch] : state.batches) {
        if (batch.primitive.indices.empty())
            continue;
        if (!batch.hasTexCoords)
            batch.primitive.texCoords[0].clear();
        if (!batch.hasNormals)
            batch.primitive.normals.clear();
        auto [it, added] = materialIndex.try_emplace(material, int(scene.materials.size()));
        if (added)
            scene.materials.push_back(material >= 0
                                          ? materials.convert(state.materials[std::size_t(material)])
                                          : ObjMaterials::plain());
        batch.primitive.material = it->second;
        mesh.primitives.push_back(std::move(batch.primitive));
    }
    if (!materials.confinementError.empty())
        throw ImportError(materials.confinementError);
    if (mesh.primitives.empty())
        throw ImportError("the OBJ file holds no face of three corners or more");
    scene.meshes.push_back(std::move(mesh));
    scene.nodes.push_back({.name = "", .parent = -1, .local = glm::mat4(1.0f), .mesh = 0});
    return scene;
}

} // namespace all

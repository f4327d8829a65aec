/*
 * Turns OBJ text into a scene of one mesh. The parsed faces and directives are replayed in file
 * order, so that each face meets the material its place in the file gives it, and its corners
 * become shared vertices and triangles in that material's batch. Materials are converted, and
 * their textures read, after all faces are placed, and just for batches that got triangles. A
 * resource refused over the model's folder is noted in confinementError and thrown once the loop
 * is done; other failures to read one become warnings.
 */
#include "model_import/obj_reader.h"

#include "model_import/image_decoder.h"
#include "model_import/import_context.h"
#include "model_import/obj_corner_table.h"
#include "model_import/obj_parser.h"

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <tiny_obj_loader.h>

namespace all {

namespace {

// The faces of one material.
struct Batch {
    ImportedPrimitive primitive;
    // Set by the first vertex that has the element; if none does, readObj empties the array of
    // zeros.
    bool hasTexCoords = false;
    bool hasNormals = false;
};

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
            // The kind of failure is told by this phrase in the reason, so it must stay in step
            // with the context's wording. The first refusal is kept to be thrown; later ones go to
            // the warnings.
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

// The material libraries and "usemtl" lines in file order: a name is
// looked up in the libraries read before it.
class ObjMaterialState {
public:
    explicit ObjMaterialState(ImportContext& context)
        : m_reader(context) {}

    // Must be called in file order: a name is resolved at once, so a library read later does not
    // change a choice already made. An unknown name goes back to -1, the default material, rather
    // than keeping the one before it.
    void apply(const ObjDirective& directive) {
        if (directive.kind == ObjDirective::Kind::UseMaterial) {
            const auto it = m_names.find(directive.text);
            m_current = it != m_names.end() && it->second >= 0 && std::size_t(it->second) < m_materials.size()
                            ? it->second
                            : -1;
            return;
        }
        // The first library of the line that reads is used.
        for (const std::string& name : libraryNames(directive.text)) {
            if (m_loaded.count(name) > 0)
                continue;
            std::string warning, error;
            if (m_reader(name, &m_materials, &m_names, &warning, &error)) {
                m_loaded.insert(name);
                return;
            }
        }
    }

    int current() const { return m_current; }
    // The index must be a current() value of 0 or more, which apply has checked against the array.
    // The reference holds until apply reads another library, which may move the array.
    const tinyobj::material_t& material(int index) const { return m_materials[std::size_t(index)]; }
    const std::string& confinementError() const { return m_reader.confinementError; }

private:
    // Names apart at spaces; a backslash keeps the character after it.
    static std::vector<std::string> libraryNames(const std::string& text) {
        std::vector<std::string> names;
        std::string name;
        bool escaped = false;
        for (char c : text) {
            if (!escaped && c == '\\') {
                escaped = true;
                continue;
            }
            if (!escaped && c == ' ') {
                if (!name.empty())
                    names.push_back(std::move(name));
                // A moved-from string has an unspecified value, so it is emptied before the next
                // name.
                name.clear();
            } else {
                name += c;
            }
            escaped = false;
        }
        if (!name.empty())
            names.push_back(std::move(name));
        return names;
    }

    ConfinedMaterialReader m_reader;
    std::vector<tinyobj::material_t> m_materials;
    std::map<std::string, int> m_names;
    std::set<std::string> m_loaded;
    int m_current = -1;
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

    // Without a roughness of its own, the material gets sqrt(2 / (shininess + 2)): shininess 0
    // gives 1, fully rough, and 198 gives sqrt(0.01) = 0.1. A negative shininess counts as 0,
    // which keeps the divisor at 2 or more. Blending follows the dissolve factor alone, not the
    // alpha of the picture.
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
        material.baseColorTexture = texture(source.diffuse_texname, source.diffuse_texopt);
        material.normalTexture = texture(source.normal_texname, source.normal_texopt);
        material.emissiveTexture = texture(source.emissive_texname, source.emissive_texopt);
        // A picture multiplied by a zero factor would not glow, so the factor becomes one; a
        // colour given by the file is kept.
        if (material.emissiveTexture.present() && material.emissiveFactor == glm::vec3(0.0f))
            material.emissiveFactor = glm::vec3(1.0f);
        return material;
    }

    std::string confinementError;

private:
    // Gives the image as an index into the scene's images. The sampler is set before the cache is
    // asked, so two materials can share a picture and still wrap it differently.
    ImportedTexture texture(const std::string& name, const tinyobj::texture_option_t& option) {
        ImportedTexture texture;
        if (name.empty())
            return texture;
        // "-clamp on" holds the picture at its edges on both axes.
        if (option.clamp)
            texture.sampler.wrapS = texture.sampler.wrapT = ImportedWrap::ClampToEdge;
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
        // Failures are stored too, with the image left at its default, so a missing picture used
        // by many materials is read and reported once.
        m_images[name] = texture.image;
        return texture;
    }

    ImportContext& m_context;
    ImportedScene& m_scene;
    std::map<std::string, int> m_images;
};

} // namespace

ImportedScene readObj(std::span<const unsigned char> bytes, ImportContext& context) {
    ObjDocument document = parseObj(bytes, {.cancel = context.cancelFlag()});
    // A cancelled parse may have stopped partway, so nothing of the document is used.
    if (document.cancelled)
        throw ImportCancelled();
    context.progress(0.5f);
    if (document.fewerThanThreeCorners > 0)
        context.warn("left out " + std::to_string(document.fewerThanThreeCorners) +
                     " faces of fewer than three corners");
    if (document.outOfRange > 0)
        context.warn("left out " + std::to_string(document.outOfRange) +
                     " faces that name vertices, texture coordinates or normals the file does not have");
    if (document.unreadable > 0)
        context.warn("left out " + std::to_string(document.unreadable) + " faces whose corners do not read");

    ObjMaterialState materials(context);
    // By material, -1 the default, in that order.
    std::map<int, Batch> batches;
    // Map nodes do not move when others are inserted, so these pointers into batches stay valid.
    std::vector<Batch*> batchOf; // by material + 1, filled as met
    std::vector<std::uint32_t> batchNumber;
    ObjCornerTable table(document.positions.size());
    std::vector<std::uint32_t> corners;
    // With one material all faces go to one primitive: its arrays are grown
    // once, to about one vertex per position and to every triangle.
    bool oneMaterial = true;
    std::size_t triangles = 0;
    for (const ObjFaces& part : document.parts) {
        for (const ObjDirective& directive : part.directives)
            oneMaterial &= directive.kind != ObjDirective::Kind::UseMaterial;
        // A face of n corners makes n - 2 triangles: a quad and a triangle have 7 corners, so 7 -
        // 2 * 2 = 3 triangles and 9 indices. The parser keeps no face under three corners, so this
        // cannot wrap below zero.
        triangles += part.corners.size() - 2 * part.cornerCounts.size();
    }
    if (oneMaterial) {
        // Without a "usemtl" line current() stays -1, so this is the batch all faces will use. If
        // no face follows, it is skipped below for having no indices.
        ImportedPrimitive& p = batches[-1].primitive;
        p.positions.reserve(document.positions.size());
        p.texCoords[0].reserve(document.positions.size());
        p.normals.reserve(document.positions.size());
        p.indices.reserve(3 * triangles);
    }
    for (const ObjFaces& part : document.parts) {
        context.pollCancel();
        std::size_t directive = 0;
        std::size_t corner = 0;
        // Runs one step past the last face so that directives at the end of a part are applied
        // too: in a part of two faces, one with facesBefore 2 is met at face 2, and its material
        // carries over into the next part.
        for (std::size_t face = 0; face <= part.cornerCounts.size(); ++face) {
            for (; directive < part.directives.size() && part.directives[directive].facesBefore == face;
                 ++directive)
                materials.apply(part.directives[directive]);
            if (face == part.cornerCounts.size())
                break;
            // Shifted by one so that the default, -1, is slot 0.
            const std::size_t slot = std::size_t(materials.current() + 1);
            if (slot >= batchOf.size()) {
                batchOf.resize(slot + 1, nullptr);
                batchNumber.resize(slot + 1, 0);
            }
            // Made when a face first needs it, so a "usemtl" line that no face follows leaves no
            // batch.
            if (!batchOf[slot]) {
                batchOf[slot] = &batches[materials.current()];
                // A new slot either adds one entry or finds the default made ahead as the sole
                // one, so size minus one is a number no other batch has.
                batchNumber[slot] = std::uint32_t(batches.size() - 1);
            }
            Batch& batch = *batchOf[slot];
            ImportedPrimitive& p = batch.primitive;
            const std::uint32_t count = part.cornerCounts[face];
            corners.resize(count);
            for (std::uint32_t i = 0; i < count; ++i) {
                const ObjCorner& c = part.corners[corner + i];
                // The size passed is the index a new vertex will have. Corners are looked up under
                // their batch's number, since each primitive has vertices of its own.
                const auto [vertex, added] =
                    table.find(batchNumber[slot], c, std::uint32_t(p.positions.size()));
                // All three arrays grow by one for each new vertex, with zeros for what the corner
                // lacks, so one index serves them all. The parser has already checked the indices
                // used here.
                if (added) {
                    p.positions.push_back(document.positions[c.position]);
                    if (c.texCoord != ObjCorner::kAbsent) {
                        // OBJ counts v from the bottom of the picture, the scene from the top.
                        const glm::vec2 uv = document.texCoords[c.texCoord];
                        p.texCoords[0].emplace_back(uv.x, 1.0f - uv.y);
                        batch.hasTexCoords = true;
                    } else {
                        p.texCoords[0].emplace_back(0.0f);
                    }
                    if (c.normal != ObjCorner::kAbsent) {
                        p.normals.push_back(document.normals[c.normal]);
                        batch.hasNormals = true;
                    } else {
                        p.normals.emplace_back(0.0f);
                    }
                }
                corners[i] = vertex;
            }
            corner += count;
            // A fan: polygons of OBJ files are convex as a rule.
            for (std::uint32_t i = 2; i < count; ++i) {
                // Five corners give (0, 1, 2), (0, 2, 3) and (0, 3, 4): the triangles share the
                // first corner and keep the winding of the face.
                p.indices.push_back(corners[0]);
                p.indices.push_back(corners[i - 1]);
                p.indices.push_back(corners[i]);
            }
        }
    }
    if (!materials.confinementError().empty())
        throw ImportError(materials.confinementError());
    context.progress(0.6f);

    ImportedScene scene;
    ObjMaterials converter(context, scene);
    ImportedMesh mesh;
    // The map runs from -1 upwards, and each kept batch adds one primitive and one material, so
    // both lists stay in step.
    for (auto& [material, batch] : batches) {
        if (batch.primitive.indices.empty())
            continue;
        if (!batch.hasTexCoords)
            batch.primitive.texCoords[0].clear();
        if (!batch.hasNormals)
            batch.primitive.normals.clear();
        batch.primitive.material = int(scene.materials.size());
        scene.materials.push_back(material >= 0 ? converter.convert(materials.material(material))
                                                : ObjMaterials::plain());
        mesh.primitives.push_back(std::move(batch.primitive));
    }
    if (!converter.confinementError.empty())
        throw ImportError(converter.confinementError);
    // Also met when the parser left out every face; the warnings above then say why.
    if (mesh.primitives.empty())
        throw ImportError("the OBJ file holds no face of three corners or more");
    scene.meshes.push_back(std::move(mesh));
    scene.nodes.push_back({.name = "", .parent = -1, .local = glm::mat4(1.0f), .mesh = 0});
    return scene;
}

} // namespace all

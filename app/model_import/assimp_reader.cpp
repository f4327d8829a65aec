/*
 * Reads a model from memory through assimp and converts the result into an ImportedScene.
 * readWithAssimp checks a PLY header first, then lets assimp parse with an I/O handler that
 * fetches side files through the import context and a progress handler that can cancel, and then
 * hands the scene to the converter. The converter stores materials, with their images, before
 * meshes and meshes before nodes, since the later steps check their indices against what is
 * already stored. Trouble with a single face or picture mostly costs a warning, while broken
 * structure ends the import with an ImportError.
 */
#include "model_import/assimp_reader.h"

#include "model_import/image_decoder.h"
#include "model_import/import_context.h"

#include <algorithm>
#include <array>
#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <assimp/MemoryIOWrapper.h>
#include <assimp/ProgressHandler.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <cmath>
#include <cstring>
#include <map>

namespace all {

namespace {

// Every file assimp asks for besides the model itself comes from inside the
// model's folder, read once through the context; nothing is written.
class ConfinedIOSystem : public Assimp::IOSystem {
public:
    explicit ConfinedIOSystem(ImportContext& context)
        : m_context(context) {}

    bool Exists(const char* file) const override {
        // Whether it may be read is Open's to say; an importer that asks
        // first learns the answer there.
        return file && *file;
    }
    char getOsSeparator() const override { return '/'; }

    // Any mode that could write gets null. For reading, the bytes come from the context and assimp
    // receives a stream over a copy of its own, which Close deletes.
    Assimp::IOStream* Open(const char* file, const char* mode) override {
        if (!file || !mode || std::strchr(mode, 'w') || std::strchr(mode, 'a') || std::strchr(mode, '+'))
            return nullptr;
        std::string reason;
        std::vector<unsigned char> bytes = m_context.readResource(file, reason);
        if (bytes.empty()) {
            // A reference out of the model's folder is recognised by the wording of the reason, so
            // the two must stay in step. The first one is kept until assimp has returned and
            // readWithAssimp throws it; further ones end as warnings.
            if (reason.find("model's folder") != std::string::npos && confinementError.empty())
                confinementError = reason;
            else if (!reason.empty())
                m_context.warn("left out " + reason);
            return nullptr;
        }
        // The true below hands the array to the stream, which frees it with delete[], so it has to
        // come from new[].
        auto* copy = new uint8_t[bytes.size()];
        std::memcpy(copy, bytes.data(), bytes.size());
        return new Assimp::MemoryIOStream(copy, bytes.size(), true);
    }
    void Close(Assimp::IOStream* stream) override { delete stream; }

    std::string confinementError;

private:
    ImportContext& m_context;
};

// Assimp asks this between its steps; false stops the import.
class CancelProgress : public Assimp::ProgressHandler {
public:
    explicit CancelProgress(const ImportContext& context)
        : m_context(context) {}
    // Parsing fills the first 0.6 of the progress and the converter's meshes the remaining 0.4. A
    // negative percentage means that assimp knows none: nothing is reported then, but a cancel
    // still takes effect.
    bool Update(float percentage) override {
        if (percentage >= 0.0f)
            m_context.progress(0.6f * std::clamp(percentage, 0.0f, 1.0f));
        return !m_context.cancelRequested();
    }

private:
    const ImportContext& m_context;
};

// glm's constructor takes columns, so each group of four arguments walks down one column of m. The
// translation a4, b4, c4 thus lands in the last column, where glm expects it.
glm::mat4 toGlm(const aiMatrix4x4& m) {
    // assimp's matrices are row-major.
    return glm::mat4(m.a1, m.b1, m.c1, m.d1, m.a2, m.b2, m.c2, m.d2, m.a3, m.b3, m.c3, m.d3, m.a4, m.b4, m.c4,
                     m.d4);
}

// Keeps references to the assimp scene and the context, so both must outlive it. Good for one
// convert(), which moves the finished scene out.
class AssimpConverter {
public:
    AssimpConverter(const aiScene& source, ImportContext& context)
        : m_source(source)
        , m_context(context) {}

    // Materials and meshes are stored one for one, even when a mesh turns out empty. That keeps
    // assimp's numbers valid as indices here; skipping an entry would shift the ones after it.
    ImportedScene convert() {
        for (unsigned i = 0; i < m_source.mNumMaterials; ++i)
            m_scene.materials.push_back(material(*m_source.mMaterials[i]));
        for (unsigned i = 0; i < m_source.mNumMeshes; ++i) {
            m_context.pollCancel();
            m_scene.meshes.push_back(mesh(*m_source.mMeshes[i]));
            // With four meshes, the second one reports 0.6 + 0.4 * 2 / 4 = 0.8.
            m_context.progress(0.6f + 0.4f * float(i + 1) / float(m_source.mNumMeshes));
        }
        nodes();
        return std::move(m_scene);
    }

private:
    // Gives a mesh of one primitive, or of none when there are no vertices or no triangle is left.
    // Optional attributes stay empty if the source lacks them; those present have one entry per
    // vertex.
    ImportedMesh mesh(const aiMesh& source) {
        ImportedMesh mesh;
        mesh.name = source.mName.C_Str();
        ImportedPrimitive p;
        const unsigned count = source.mNumVertices;
        if (!source.mVertices || count == 0)
            return mesh;
        p.positions.resize(count);
        for (unsigned i = 0; i < count; ++i)
            p.positions[i] = glm::vec3(source.mVertices[i].x, source.mVertices[i].y, source.mVertices[i].z);
        if (source.mNormals) {
            p.normals.resize(count);
            for (unsigned i = 0; i < count; ++i)
                p.normals[i] = glm::vec3(source.mNormals[i].x, source.mNormals[i].y, source.mNormals[i].z);
        }
        if (source.mTangents && source.mBitangents && source.mNormals) {
            p.tangents.resize(count);
            for (unsigned i = 0; i < count; ++i) {
                const glm::vec3 t(source.mTangents[i].x, source.mTangents[i].y, source.mTangents[i].z);
                const glm::vec3 b(source.mBitangents[i].x, source.mBitangents[i].y, source.mBitangents[i].z);
                // w tells on which side the bitangent lies. For normal (0, 0, 1) and tangent (1,
                // 0, 0) the cross product is (0, 1, 0); a bitangent of (0, -1, 0) gives a dot
                // product of -1, so w is -1.
                const float w = glm::dot(glm::cross(p.normals[i], t), b) < 0.0f ? -1.0f : 1.0f;
                p.tangents[i] = glm::vec4(t, w);
            }
        }
        // Two sets are kept; texture() maps its set number to the same two.
        for (unsigned set = 0; set < 2; ++set)
            if (source.mTextureCoords[set]) {
                p.texCoords[set].resize(count);
                for (unsigned i = 0; i < count; ++i)
                    p.texCoords[set][i] =
                        glm::vec2(source.mTextureCoords[set][i].x, source.mTextureCoords[set][i].y);
            }
        if (source.mColors[0]) {
            p.colors.resize(count);
            for (unsigned i = 0; i < count; ++i)
                p.colors[i] = glm::vec4(source.mColors[0][i].r, source.mColors[0][i].g,
                                        source.mColors[0][i].b, source.mColors[0][i].a);
        }
        std::size_t dropped = 0;
        // Three per face is a starting size only. A face of n corners becomes n - 2 triangles, so
        // a quad brings 6 indices and the vector may grow.
        p.indices.reserve(std::size_t(source.mNumFaces) * 3);
        for (unsigned f = 0; f < source.mNumFaces; ++f) {
            const aiFace& face = source.mFaces[f];
            // Points and lines are no triangles to draw.
            if (face.mNumIndices < 3 || !face.mIndices) {
                ++dropped;
                continue;
            }
            // All corners are checked before the first triangle is added. An index equal to count
            // is already one too far, and unlike a face that is too short it ends the import.
            for (unsigned i = 0; i < face.mNumIndices; ++i)
                if (face.mIndices[i] >= count)
                    throw ImportError("index past the mesh's " + std::to_string(count) + " vertices");
            // A fan, as for OBJ files: assimp's own triangulation asserts on
            // some broken faces and takes time quadratic in a polygon's corners.
            for (unsigned i = 2; i < face.mNumIndices; ++i)
                p.indices.insert(p.indices.end(), {face.mIndices[0], face.mIndices[i - 1], face.mIndices[i]});
        }
        if (dropped > 0)
            m_context.warn("left out " + std::to_string(dropped) + " faces of fewer than three corners");
        // A material number out of range leaves the primitive with its default.
        if (source.mMaterialIndex < m_scene.materials.size())
            p.material = int(source.mMaterialIndex);
        if (!p.indices.empty())
            mesh.primitives.push_back(std::move(p));
        return mesh;
    }

    // The node tree, with a stack of our own; a node naming several meshes
    // gets a child per mesh after the first.
    void nodes() {
        // parent is an index into m_scene.nodes, or -1 for the root; depth counts the root as 1.
        struct Pending {
            const aiNode* node;
            int parent;
            int depth;
        };
        std::vector<Pending> stack;
        if (m_source.mRootNode)
            stack.push_back({m_source.mRootNode, -1, 1});
        const ImportLimits& limits = m_context.limits();
        while (!stack.empty()) {
            const Pending pending = stack.back();
            stack.pop_back();
            if (pending.depth > limits.maxNodeDepth)
                throw ImportError("a node tree deeper than " + std::to_string(limits.maxNodeDepth) +
                                  " levels");
            if (m_scene.nodes.size() >= limits.maxNodes)
                throw ImportError("more than " + std::to_string(limits.maxNodes) + " nodes");
            const aiNode& source = *pending.node;
            // A node is stored before its children are put on the stack, so a parent's index is
            // smaller than those of its children.
            const int index = int(m_scene.nodes.size());
            m_scene.nodes.push_back(
                {source.mName.C_Str(), pending.parent, toGlm(source.mTransformation), -1});
            for (unsigned i = 0; i < source.mNumMeshes; ++i) {
                const unsigned mesh = source.mMeshes[i];
                if (mesh >= m_scene.meshes.size())
                    throw ImportError("a node names mesh " + std::to_string(mesh) + " of " +
                                      std::to_string(m_scene.meshes.size()));
                // A node naming meshes 3 and 5 holds 3 itself and gets a nameless child holding 5,
                // whose identity matrix leaves it in the same place. The node is looked up by
                // index because push_back may move the vector's contents.
                if (i == 0)
                    m_scene.nodes[std::size_t(index)].mesh = int(mesh);
                else
                    m_scene.nodes.push_back({"", index, glm::mat4(1.0f), int(mesh)});
            }
            // Pushed from last to first, so that the stack returns them in the file's order: of A,
            // B and C, C goes on first and A comes off first. With no children the loop does not
            // run.
            for (unsigned i = source.mNumChildren; i-- > 0;)
                if (source.mChildren[i])
                    stack.push_back({source.mChildren[i], index, pending.depth + 1});
        }
    }

    // Returns the new picture's index in m_scene.images, or -1 after a warning. A height of 0
    // marks a compressed file held in memory; otherwise pcData is an array of width times height
    // texels.
    int embeddedImage(const aiTexture& texture, const std::string& name) {
        std::string reason;
        std::optional<ImportedImage> image;
        if (texture.mHeight == 0) {
            // Compressed: mWidth is the byte count.
            image =
                decodeImage(std::span(reinterpret_cast<const unsigned char*>(texture.pcData), texture.mWidth),
                            name, m_context, reason);
        } else {
            // Multiplied in 64 bits, since the product of two 32-bit sides can overflow. The side
            // check comes before the reservation, so a picture refused for its size does not use
            // up the budget. One of 2048 by 1024 reserves 2097152 * 4 = 8388608 bytes.
            const std::uint64_t pixels = std::uint64_t(texture.mWidth) * texture.mHeight;
            const int side = m_context.limits().maxImageSide;
            if (texture.mWidth > unsigned(side) || texture.mHeight > unsigned(side))
                reason =
                    name + ": more than the " + std::to_string(side) + " pixels a side an image may have";
            else if (!m_context.reserveImageBytes(pixels * 4))
                reason = name + ": the model's images exceed the decoded limit";
            else {
                image.emplace();
                image->name = name;
                image->width = int(texture.mWidth);
                image->height = int(texture.mHeight);
                image->rgba.resize(std::size_t(pixels) * 4);
                for (std::size_t i = 0; i < pixels; ++i) {
                    // aiTexel lays its channels out as b, g, r, a, so they are copied by name;
                    // copying the memory as it is would swap red and blue.
                    const aiTexel& t = texture.pcData[i];
                    image->rgba[i * 4 + 0] = t.r;
                    image->rgba[i * 4 + 1] = t.g;
                    image->rgba[i * 4 + 2] = t.b;
                    image->rgba[i * 4 + 3] = t.a;
                }
            }
        }
        if (!image) {
            m_context.warn("left out " + reason);
            return -1;
        }
        m_scene.images.push_back(std::move(*image));
        return int(m_scene.images.size()) - 1;
    }

    // Gives the index of the picture for a path, or -1 if it had to be left out. Both results are
    // remembered, so a picture shared by several materials is decoded and stored once, and a bad
    // one warns once.
    int image(const std::string& path) {
        if (auto it = m_images.find(path); it != m_images.end())
            return it->second;
        m_context.pollCancel();
        int index = -1;
        // Embedded textures are tried before the folder. A path such as "*2" is assimp's way of
        // naming one by number, so if none matches it is not looked for as a file.
        if (const aiTexture* embedded = m_source.GetEmbeddedTexture(path.c_str())) {
            index = embeddedImage(*embedded, path);
        } else if (!path.empty() && path[0] == '*') {
            m_context.warn("left out " + path + ": no such embedded texture");
        } else {
            std::string reason;
            const std::vector<unsigned char> bytes = m_context.readResource(path, reason);
            std::optional<ImportedImage> decoded;
            if (!bytes.empty())
                decoded = decodeImage(bytes, path, m_context, reason);
            if (decoded) {
                index = int(m_scene.images.size());
                m_scene.images.push_back(std::move(*decoded));
            } else if (reason.find("model's folder") != std::string::npos) {
                // A picture that does not read is left out, but one outside the model's folder
                // ends the import. The test relies on the same wording as ConfinedIOSystem::Open.
                throw ImportError(reason);
            } else {
                m_context.warn("left out " + (reason.empty() ? path + ": an empty file" : reason));
            }
        }
        m_images[path] = index;
        return index;
    }

    // Decal (a border outside 0..1) has no counterpart here; clamping keeps the
    // picture from repeating, which is the nearer look.
    static ImportedWrap wrap(aiTextureMapMode mode) {
        switch (mode) {
        case aiTextureMapMode_Clamp:
        case aiTextureMapMode_Decal:
            return ImportedWrap::ClampToEdge;
        case aiTextureMapMode_Mirror:
            return ImportedWrap::MirroredRepeat;
        default:
            return ImportedWrap::Repeat;
        }
    }

    // Tries the types in the order given and uses the first one whose slot 0 can be queried, so
    // the preferred type must come first. The search ends there even when the picture itself
    // failed to load: the result then carries the image index -1. With no match, a default
    // ImportedTexture is returned.
    ImportedTexture texture(const aiMaterial& source, std::initializer_list<aiTextureType> types) {
        for (aiTextureType type : types) {
            if (source.GetTextureCount(type) == 0)
                continue;
            aiString path;
            unsigned uvIndex = 0;
            std::array<aiTextureMapMode, 2> modes{aiTextureMapMode_Wrap, aiTextureMapMode_Wrap};
            if (source.GetTexture(type, 0, &path, nullptr, &uvIndex, nullptr, nullptr, modes.data()) !=
                AI_SUCCESS)
                continue;
            ImportedTexture texture;
            texture.image = image(path.C_Str());
            // mesh() keeps sets 0 and 1, so a number above 1 falls back to set 0.
            texture.texCoord = uvIndex == 1 ? 1 : 0;
            texture.sampler.wrapS = wrap(modes[0]);
            texture.sampler.wrapT = wrap(modes[1]);
            return texture;
        }
        return {};
    }

    // Starts from ImportedMaterial's defaults and overwrites what the source states. Metallic and
    // roughness are set in every case, because these formats often lack them.
    ImportedMaterial material(const aiMaterial& source) {
        ImportedMaterial material;
        aiString name;
        if (source.Get(AI_MATKEY_NAME, name) == AI_SUCCESS)
            material.name = name.C_Str();
        aiColor4D color(1.0f, 1.0f, 1.0f, 1.0f);
        // The || stops at the first key found, so a base colour wins over a diffuse one.
        if (source.Get(AI_MATKEY_BASE_COLOR, color) == AI_SUCCESS ||
            source.Get(AI_MATKEY_COLOR_DIFFUSE, color) == AI_SUCCESS)
            material.baseColorFactor = glm::vec4(color.r, color.g, color.b, color.a);
        float opacity = 1.0f;
        // An opacity below 1 replaces the colour's alpha and turns blending on; an opacity of 1
        // leaves both as they are.
        if (source.Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS && opacity < 1.0f) {
            material.baseColorFactor.a = std::clamp(opacity, 0.0f, 1.0f);
            material.alphaMode = ImportedAlphaMode::Blend;
        }
        float metallic = 0.0f, roughness = 0.0f, shininess = 0.0f;
        material.metallicFactor = source.Get(AI_MATKEY_METALLIC_FACTOR, metallic) == AI_SUCCESS
                                      ? std::clamp(metallic, 0.0f, 1.0f)
                                      : 0.0f;
        // A stated roughness comes first, then one derived from the specular exponent s as sqrt(2
        // / (s + 2)): 0 gives 1, 30 gives sqrt(2 / 32) = 0.25. A negative exponent counts as 0,
        // which keeps the divisor at 2 or more. With neither, 0.5 is used.
        if (source.Get(AI_MATKEY_ROUGHNESS_FACTOR, roughness) == AI_SUCCESS)
            material.roughnessFactor = std::clamp(roughness, 0.0f, 1.0f);
        else if (source.Get(AI_MATKEY_SHININESS, shininess) == AI_SUCCESS)
            material.roughnessFactor =
                std::clamp(std::sqrt(2.0f / (std::max(shininess, 0.0f) + 2.0f)), 0.0f, 1.0f);
        else
            material.roughnessFactor = 0.5f;
        aiColor3D emissive(0.0f, 0.0f, 0.0f);
        if (source.Get(AI_MATKEY_COLOR_EMISSIVE, emissive) == AI_SUCCESS)
            material.emissiveFactor = glm::vec3(emissive.r, emissive.g, emissive.b);
        float intensity = 1.0f;
        if (source.Get(AI_MATKEY_EMISSIVE_INTENSITY, intensity) == AI_SUCCESS)
            material.emissiveStrength = intensity;
        // Most of these formats say nothing of sides: both are drawn then.
        int twoSided = 1;
        // The result needs no check: if the key is missing, the 1 stays.
        source.Get(AI_MATKEY_TWOSIDED, twoSided);
        material.doubleSided = twoSided != 0;
        material.baseColorTexture = texture(source, {aiTextureType_BASE_COLOR, aiTextureType_DIFFUSE});
        material.normalTexture = texture(source, {aiTextureType_NORMALS, aiTextureType_NORMAL_CAMERA});
        material.emissiveTexture = texture(source, {aiTextureType_EMISSIVE, aiTextureType_EMISSION_COLOR});
        material.occlusionTexture =
            texture(source, {aiTextureType_AMBIENT_OCCLUSION, aiTextureType_LIGHTMAP});
        // A black factor multiplied with the emissive picture would leave nothing of it to see.
        // This has to follow the lookup of the texture above.
        if (material.emissiveTexture.present() && material.emissiveFactor == glm::vec3(0.0f))
            material.emissiveFactor = glm::vec3(1.0f);
        return material;
    }

    const aiScene& m_source;
    ImportContext& m_context;
    ImportedScene m_scene;
    std::map<std::string, int> m_images;
};

// "property <type> <name>" or "property list <type> <type> <name>", with
// PLY's own type names.
bool knownPlyProperty(std::string_view line) {
    static constexpr std::string_view kTypes[] = {"char",  "uchar",  "short",   "ushort", "int",   "uint",
                                                  "float", "double", "int8",    "uint8",  "int16", "uint16",
                                                  "int32", "uint32", "float32", "float64"};
    std::vector<std::string_view> words;
    // Splits at blanks, tabs and carriage returns; a run of them gives empty pieces, which are
    // skipped. "property list uchar int vertex_indices" becomes five words with the types at 2 and
    // 3, and "property float x" three with the type at 1.
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t space = line.find_first_of(" \t\r", at);
        const std::size_t stop = space == std::string_view::npos ? line.size() : space;
        if (stop > at)
            words.push_back(line.substr(at, stop - at));
        at = stop + 1;
    }
    const auto known = [](std::string_view word) {
        return std::find(std::begin(kTypes), std::end(kTypes), word) != std::end(kTypes);
    };
    if (words.size() == 3)
        return known(words[1]);
    return words.size() == 5 && words[1] == "list" && known(words[2]) && known(words[3]);
}

// assimp's PLY reader runs on for ever, or asserts, on headers it half
// understands: the header is read here line by line first, as PLY has it
// ("ply", then format, comment, obj_info, element and property lines, then
// "end_header"), plain text only, and the elements may announce no more
// entries than the body holds (a line of text, or a byte at least, each).
void checkPlyHeader(std::span<const unsigned char> bytes) {
    // A view onto the caller's bytes, not a copy, and without a terminating zero.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    bool ascii = false, ended = false, first = true;
    std::uint64_t elements = 0;
    std::size_t at = 0;
    while (at < text.size() && !ended) {
        const std::size_t newline = text.find('\n', at);
        std::string_view line =
            text.substr(at, (newline == std::string_view::npos ? text.size() : newline) - at);
        // Moves past the line in every round, so the loop ends, and after "end_header" it stands
        // on the first byte of the body. A last line without a newline puts it at the end of the
        // text.
        at = newline == std::string_view::npos ? text.size() : newline + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative
        // and be refused as control characters.
        for (char c : line)
            if ((unsigned char)c < 0x20 && c != '\t')
                throw ImportError("a PLY header that is not plain text");
        const std::string_view keyword = line.substr(0, line.find(' '));
        if (first) {
            if (line != "ply")
                throw ImportError("a PLY file that does not begin with \"ply\"");
            first = false;
        } else if (line == "end_header") {
            ended = true;
        } else if (keyword == "format") {
            // rfind with position 0 tests whether the line starts so. Any other format is counted
            // as binary below.
            ascii = line.rfind("format ascii ", 0) == 0;
        } else if (keyword == "property") {
            if (!knownPlyProperty(line))
                throw ImportError("a PLY header with a property of no type PLY has");
        } else if (keyword == "element") {
            // "element vertex 8" has its last space at 14. "element 12" has it at 7, so the name
            // is missing and the line is refused. With no space at all, npos + 1 wraps to 0, and
            // the whole line then fails the digit test.
            const std::size_t space = line.find_last_of(' ');
            const std::string_view digits = line.substr(space + 1);
            if (space < 8 || digits.empty() || digits.size() > 12 ||
                digits.find_first_not_of("0123456789") != std::string_view::npos)
                throw ImportError("a PLY header with an element of no count");
            // Twelve digits at most keep the count below 10^12, so it cannot overflow 64 bits.
            std::uint64_t count = 0;
            for (char c : digits)
                count = count * 10 + std::uint64_t(c - '0');
            elements += count;
        } else if (keyword != "comment" && keyword != "obj_info") {
            throw ImportError("a PLY header line that PLY does not have");
        }
    }
    if (!ended)
        throw ImportError("a PLY file whose header has no end");
    const std::string_view body = text.substr(at);
    // In text, a last line without a newline counts too: "1 2\n3 4" has one newline but holds 2
    // entries.
    const std::uint64_t available = ascii ? std::uint64_t(std::count(body.begin(), body.end(), '\n') +
                                                          (body.empty() || body.back() == '\n' ? 0 : 1))
                                          : body.size();
    if (elements > available)
        throw ImportError("a PLY file whose elements announce " + std::to_string(elements) +
                          " entries but that holds " + std::to_string(available));
}

} // namespace

// Throws ImportError when the model cannot be used. The assimp scene dies with the importer at the
// end of this function, so the conversion has to copy everything it needs before then.
ImportedScene readWithAssimp(std::span<const unsigned char> bytes, std::string_view suffix,
                             ImportContext& context) {
    Assimp::Importer importer;
    // The importer owns both and deletes them.
    auto* io = new ConfinedIOSystem(context);
    importer.SetIOHandler(io);
    importer.SetProgressHandler(new CancelProgress(context));
    // Makes aiProcess_SortByPType drop the point and line meshes it splits off, which leaves
    // mesh() few short faces to count.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    // Has to run before assimp sees the bytes. The suffix is compared as it comes: lower case,
    // without a dot.
    if (suffix == "ply")
        checkPlyHeader(bytes);
    const std::string hint(suffix);
    // The hint stands in for a file name when assimp picks a reader. FlipUVs turns v into 1 - v,
    // 0.25 into 0.75, so mesh() copies the coordinates as they are. Triangulation is not asked
    // for, since mesh() builds its own fans.
    const aiScene* scene = importer.ReadFileFromMemory(
        bytes.data(), bytes.size(),
        aiProcess_SortByPType | aiProcess_ValidateDataStructure | aiProcess_FlipUVs, hint.c_str());
    // The order of these checks decides what the user is told. A cancelled import also comes back
    // without a scene, and would otherwise be reported as a file that does not read.
    context.pollCancel();
    // Thrown even if assimp managed without the refused file. The importer still owns io and is
    // alive, so the pointer is valid here.
    if (!io->confinementError.empty())
        throw ImportError(io->confinementError);
    if (!scene) {
        std::string reason = importer.GetErrorString();
        // Keeps the first line of assimp's message, so the error stays on one line.
        if (const std::size_t end = reason.find('\n'); end != std::string::npos)
            reason.resize(end);
        throw ImportError("the file does not read" + (reason.empty() ? std::string() : ": " + reason));
    }
    // A scene can be returned and still be flagged as incomplete, so the null test is not enough.
    if (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)
        throw ImportError("the file holds no complete scene");
    ImportedScene converted = AssimpConverter(*scene, context).convert();
    if (!io->confinementError.empty())
        throw ImportError(io->confinementError);
    return converted;
}

} // namespace all

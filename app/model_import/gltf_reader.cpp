/*
 * Turns a glTF 2.0 file, text or binary, into an ImportedScene. The document is checked first,
 * then tinygltf parses it and calls back here for files and pictures, which go through the context
 * and are decoded straight into the scene. A converter then walks tinygltf's model: materials
 * first, then the node tree, which pulls in a mesh when a node first names it. The load state ties
 * the two halves together: its table from glTF image to scene image is filled during the load and
 * read by the materials. Accessors are range-checked before they are read.
 */
#include "model_import/gltf_reader.h"

#include "model_import/gltf_document.h"
#include "model_import/image_decoder.h"
#include "model_import/import_context.h"
#include "model_import/specular_glossiness.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <tiny_gltf.h>

namespace all {

namespace {

// More elements than any buffer the user-file reader lets through could hold.
constexpr std::uint64_t kMaxAccessorCount = 1ull << 32;

// What tinygltf's callbacks share: the context and the images decoded so far.
struct LoadState {
    ImportContext& context;
    ImportedScene& scene;
    // glTF image index to ours; -1 where the picture could not be used.
    std::vector<int> imageIndex;
    // Images cut from the same buffer view are decoded once.
    std::map<int, int> byView;
    // Why a file named by the model could not be read; empty when all went well. readGltf looks at
    // it after the load, even one that succeeded.
    std::string resourceError;
};

bool fileExists(const std::string&, void*) {
    // ReadWholeFile decides, and says why a file cannot be read.
    return true;
}
std::string expandFilePath(const std::string& path, void*) {
    return path;
}
bool writeWholeFile(std::string* error, const std::string&, const std::vector<unsigned char>&, void*) {
    if (error)
        *error = "writing is not allowed";
    return false;
}
// An empty result counts as a failure, whether the context gave a reason or the file simply holds
// nothing. The reason goes both to tinygltf and into the shared state, because readGltf prefers it
// over the loader's own message.
bool readWholeFile(std::vector<unsigned char>* out, std::string* error, const std::string& path, void* user) {
    auto& state = *static_cast<LoadState*>(user);
    std::string reason;
    *out = state.context.readResource(path, reason);
    if (out->empty()) {
        if (reason.empty())
            reason = path + ": an empty file";
        // The first reason is kept, but one about the model's folder replaces it, since readGltf
        // searches the text for those words to decide between an error and a warning. Rewording
        // that message in the context would change the outcome.
        if (state.resourceError.empty() || reason.find("model's folder") != std::string::npos)
            state.resourceError = reason;
        if (error)
            *error = reason;
        return false;
    }
    return true;
}

// Decodes one picture into the scene and notes where it went. A picture that cannot be decoded
// still returns true: the load goes on, the table holds -1 and a warning is given, so a bad
// texture does not cost the whole model.
bool loadImage(tinygltf::Image* image, const int index, std::string* error, std::string*, int, int,
               const unsigned char* bytes, int size, void* user) {
    auto& state = *static_cast<LoadState*>(user);
    // False reports a failure to tinygltf; readGltf polls for cancelling right after the load,
    // before it reads the failure as a fault of the file.
    if (state.context.cancelRequested()) {
        if (error)
            *error = "cancelled";
        return false;
    }
    if (index < 0)
        return false;
    if (state.imageIndex.size() <= std::size_t(index))
        state.imageIndex.resize(std::size_t(index) + 1, -1);
    // -1 is remembered for a view as well, so a picture that failed is neither decoded nor warned
    // about a second time. Pictures from files or data URIs have no view and are decoded each
    // time.
    if (image->bufferView >= 0)
        if (auto it = state.byView.find(image->bufferView); it != state.byView.end()) {
            state.imageIndex[std::size_t(index)] = it->second;
            return true;
        }
    const std::string name = !image->name.empty() ? image->name
                             : !image->uri.empty() && image->uri.rfind("data:", 0) != 0
                                 ? image->uri
                                 : "image " + std::to_string(index);
    std::string reason;
    std::optional<ImportedImage> decoded =
        decodeImage(std::span(bytes, std::size_t(std::max(size, 0))), name, state.context, reason);
    int ours = -1;
    if (decoded) {
        ours = int(state.scene.images.size());
        state.scene.images.push_back(std::move(*decoded));
    } else {
        state.context.warn("left out " + reason);
    }
    state.imageIndex[std::size_t(index)] = ours;
    if (image->bufferView >= 0)
        state.byView[image->bufferView] = ours;
    // tinygltf keeps no copy: the scene holds the pixels.
    image->image.clear();
    return true;
}

// The element size and reader of one accessor component.
std::size_t componentSize(int type) {
    switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return 4;
    // 0 marks a type that is not read; readAccessor refuses it before any size is computed from
    // it.
    default:
        return 0;
    }
}

// Gives one component as a double, which holds every 32-bit integer exactly, so vertex indices
// come through unchanged. Values are copied out with memcpy as the address need not be aligned.
// Normalized signed values are clamped because the range is lopsided: a byte of -128 would give
// -1.008 and becomes -1, while an unsigned byte of 51 gives 0.2.
double readComponent(const unsigned char* at, int type, bool normalized) {
    switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
        const auto v = static_cast<std::int8_t>(*at);
        return normalized ? std::max(v / 127.0, -1.0) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return normalized ? *at / 255.0 : *at;
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
        std::int16_t v;
        std::memcpy(&v, at, 2);
        return normalized ? std::max(v / 32767.0, -1.0) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        std::uint16_t v;
        std::memcpy(&v, at, 2);
        return normalized ? v / 65535.0 : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        std::uint32_t v;
        std::memcpy(&v, at, 4);
        return normalized ? v / 4294967295.0 : v;
    }
    default: {
        float v;
        std::memcpy(&v, at, 4);
        return v;
    }
    }
}

int componentsOf(int type) {
    switch (type) {
    case TINYGLTF_TYPE_SCALAR:
        return 1;
    case TINYGLTF_TYPE_VEC2:
        return 2;
    case TINYGLTF_TYPE_VEC3:
        return 3;
    case TINYGLTF_TYPE_VEC4:
        return 4;
    // Matrix types end up here; no caller accepts 0 components, so readAccessor refuses them.
    default:
        return 0;
    }
}

// Carries a loaded tinygltf model over into the scene held by the load state. It keeps references
// only, so the model and the state must outlive it. Indices from the file are checked where they
// are used: a bad mesh, accessor, material or texture index throws, a bad sampler index only
// warns.
class GltfConverter {
public:
    GltfConverter(const tinygltf::Model& model, LoadState& state)
        : m_model(model)
        , m_state(state) {}

    // Every glTF material becomes one scene material in the same order, so the material index that
    // a primitive stores fits both lists. The images must all be loaded by now, as the materials
    // look them up.
    void convert() {
        convertMaterials();
        convertNodes();
    }

private:
    // The accessor's elements as rows of `components` numbers, after checking
    // that every element lies inside its view and the view inside its buffer.
    std::vector<double> readAccessor(int index, std::initializer_list<int> components, int& got,
                                     const char* what) const {
        if (index < 0 || std::size_t(index) >= m_model.accessors.size())
            throw ImportError(std::string(what) + " names accessor " + std::to_string(index) + " of " +
                              std::to_string(m_model.accessors.size()));
        const tinygltf::Accessor& accessor = m_model.accessors[std::size_t(index)];
        const std::string name = "accessor " + std::to_string(index);
        got = componentsOf(accessor.type);
        if (std::find(components.begin(), components.end(), got) == components.end())
            throw ImportError(name + " has the wrong type for " + what);
        if (accessor.sparse.isSparse)
            throw ImportError(name + " is sparse, which is not read");
        const std::size_t size = componentSize(accessor.componentType);
        if (size == 0)
            throw ImportError(name + " has an unknown component type");
        const std::uint64_t count = accessor.count;
        if (count > kMaxAccessorCount)
            throw ImportError(name + " counts " + std::to_string(count) + " elements");
        const std::uint64_t element = size * std::uint64_t(got);
        // count == 0 has to leave here as well, because count - 1 further down would wrap. Without
        // data behind it the count is held to m_maxUnbackedCount, or a few bytes of JSON could ask
        // for gigabytes.
        if (accessor.bufferView < 0 || count == 0) {
            // All zeros, as glTF has it: as many as the largest buffer could hold.
            if (count > m_maxUnbackedCount)
                throw ImportError(name + " counts " + std::to_string(count) + " elements and has no data");
            return std::vector<double>(std::size_t(count) * std::size_t(got), 0.0);
        }
        if (std::size_t(accessor.bufferView) >= m_model.bufferViews.size())
            throw ImportError(name + " names no buffer view of the file");
        const tinygltf::BufferView& view = m_model.bufferViews[std::size_t(accessor.bufferView)];
        if (view.buffer < 0 || std::size_t(view.buffer) >= m_model.buffers.size())
            throw ImportError(name + "'s view names no buffer of the file");
        const std::vector<unsigned char>& data = m_model.buffers[std::size_t(view.buffer)].data;
        const std::uint64_t viewOffset = view.byteOffset, viewLength = view.byteLength;
        if (viewOffset > data.size() || viewLength > data.size() - viewOffset)
            throw ImportError(name + "'s view runs past the end of its buffer");
        const std::uint64_t stride = view.byteStride ? std::uint64_t(view.byteStride) : element;
        if (stride < element)
            throw ImportError(name + "'s view has a stride shorter than one element");
        // count <= 2^32 and stride < 2^32 keep this inside 64 bits.
        const std::uint64_t span = std::uint64_t(accessor.byteOffset) + (count - 1) * stride + element;
        // The last element counts only its own size, not a whole stride: three VEC3 floats at
        // offset 4 with stride 16 end at 4 + 2 * 16 + 12 = 48. The offset is also tested alone,
        // because a huge one could wrap the sum to a small number.
        if (accessor.byteOffset > viewLength || span > viewLength)
            throw ImportError(name + " runs past the end of its buffer view (" + std::to_string(count) +
                              " elements)");
        // Allocated only now: the count is bounded by the bytes behind it.
        std::vector<double> values(std::size_t(count) * std::size_t(got), 0.0);
        const unsigned char* base = data.data() + viewOffset + accessor.byteOffset;
        for (std::uint64_t i = 0; i < count; ++i)
            for (int c = 0; c < got; ++c)
                values[std::size_t(i) * std::size_t(got) + std::size_t(c)] = readComponent(
                    base + i * stride + std::uint64_t(c) * size, accessor.componentType, accessor.normalized);
        return values;
    }

    // Turns the flat rows of readAccessor into vectors. Components that the accessor lacks keep
    // fill: a COLOR_0 of three numbers gets 1 as its alpha. The division by got cannot be by zero,
    // since readAccessor returns only with one of the listed counts.
    template <typename Vec>
    std::vector<Vec> readVectors(int index, std::initializer_list<int> components, const char* what,
                                 float fill = 0.0f) const {
        int got = 0;
        const std::vector<double> values = readAccessor(index, components, got, what);
        std::vector<Vec> out(values.size() / std::size_t(got), Vec(fill));
        for (std::size_t i = 0; i < out.size(); ++i)
            for (int c = 0; c < got && c < Vec::length(); ++c)
                out[i][c] = float(values[i * std::size_t(got) + std::size_t(c)]);
        return out;
    }

    // Rewrites the corners as separate triangles of three indices. Incomplete triangles are
    // dropped: a list of 7 corners keeps 6, and fewer than 3 give nothing in any mode.
    static std::vector<std::uint32_t> triangleList(const std::vector<std::uint32_t>& corners, int mode) {
        std::vector<std::uint32_t> out;
        if (mode == TINYGLTF_MODE_TRIANGLES) {
            out.assign(corners.begin(), corners.end() - std::ptrdiff_t(corners.size() % 3));
        } else if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
            // Each corner after the second closes a triangle with the two before it, and every
            // other one has its first two swapped so that all keep the same winding: corners 0 1 2
            // 3 give (0,1,2) and (2,1,3).
            for (std::size_t i = 2; i < corners.size(); ++i) {
                const bool odd = i % 2 == 1;
                out.insert(out.end(),
                           {corners[i - 2 + (odd ? 1 : 0)], corners[i - 1 - (odd ? 1 : 0)], corners[i]});
            }
        } else if (mode == TINYGLTF_MODE_TRIANGLE_FAN) {
            for (std::size_t i = 2; i < corners.size(); ++i)
                out.insert(out.end(), {corners[0], corners[i - 1], corners[i]});
        }
        return out;
    }

    // Builds one primitive from its accessors. Without POSITION it comes back with no indices, and
    // meshIndex drops it. The position count sets the size that each other attribute must have and
    // the limit for the indices, so it is read first.
    ImportedPrimitive convertPrimitive(const tinygltf::Primitive& source) const {
        ImportedPrimitive primitive;
        const auto attribute = [&](const char* key) {
            const auto it = source.attributes.find(key);
            return it == source.attributes.end() ? -1 : it->second;
        };
        const int position = attribute("POSITION");
        if (position < 0)
            return primitive;
        primitive.positions = readVectors<glm::vec3>(position, {3}, "POSITION");
        const std::size_t count = primitive.positions.size();
        // An absent attribute leaves its array empty; a present one must match the positions one
        // for one, because a single index picks from all the arrays.
        const auto optional = [&](auto& target, const char* key, std::initializer_list<int> components,
                                  float fill) {
            if (const int index = attribute(key); index >= 0) {
                target = readVectors<typename std::decay_t<decltype(target)>::value_type>(index, components,
                                                                                          key, fill);
                if (target.size() != count)
                    throw ImportError(std::string(key) + " has " + std::to_string(target.size()) +
                                      " elements for " + std::to_string(count) + " positions");
            }
        };
        optional(primitive.normals, "NORMAL", {3}, 0.0f);
        optional(primitive.tangents, "TANGENT", {4}, 1.0f);
        optional(primitive.texCoords[0], "TEXCOORD_0", {2}, 0.0f);
        optional(primitive.texCoords[1], "TEXCOORD_1", {2}, 0.0f);
        optional(primitive.colors, "COLOR_0", {3, 4}, 1.0f);

        std::vector<std::uint32_t> corners;
        if (source.indices >= 0) {
            int got = 0;
            const std::vector<double> values = readAccessor(source.indices, {1}, got, "the indices");
            const int type = m_model.accessors[std::size_t(source.indices)].componentType;
            // readAccessor would also take signed and float scalars. They are refused before the
            // loop below, whose cast to unsigned needs values that are not negative.
            if (type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
                throw ImportError("indices that are no unsigned integers");
            corners.reserve(values.size());
            for (double value : values) {
                if (value >= double(count))
                    throw ImportError("index " + std::to_string(std::uint64_t(value)) + " past the mesh's " +
                                      std::to_string(count) + " vertices");
                corners.push_back(std::uint32_t(value));
            }
        } else {
            corners.resize(count);
            for (std::size_t i = 0; i < count; ++i)
                corners[i] = std::uint32_t(i);
        }
        primitive.indices = triangleList(corners, source.mode);
        if (source.material >= 0 && std::size_t(source.material) >= m_model.materials.size())
            throw ImportError("a mesh names material " + std::to_string(source.material) + " of " +
                              std::to_string(m_model.materials.size()));
        primitive.material = source.material;
        return primitive;
    }

    // Gives the scene's index of a glTF mesh and converts it on first use. Nodes that share a mesh
    // get the same index, and a mesh that no walked node names is never converted. -1 stands for a
    // node without a mesh.
    int meshIndex(int gltfMesh) {
        if (gltfMesh < 0)
            return -1;
        if (std::size_t(gltfMesh) >= m_model.meshes.size())
            throw ImportError("a node names mesh " + std::to_string(gltfMesh) + " of " +
                              std::to_string(m_model.meshes.size()));
        if (auto it = m_meshes.find(gltfMesh); it != m_meshes.end())
            return it->second;
        m_state.context.pollCancel();
        const tinygltf::Mesh& source = m_model.meshes[std::size_t(gltfMesh)];
        ImportedMesh mesh;
        mesh.name = source.name;
        for (const tinygltf::Primitive& primitive : source.primitives) {
            if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
                primitive.mode != TINYGLTF_MODE_TRIANGLE_FAN) {
                m_state.context.warn("left out points and lines of mesh \"" + source.name + "\"");
                continue;
            }
            ImportedPrimitive converted = convertPrimitive(primitive);
            // A primitive without triangles is left out, but the mesh itself is added even when
            // empty, so that the returned index is valid.
            if (!converted.indices.empty())
                mesh.primitives.push_back(std::move(converted));
        }
        const int index = int(m_state.scene.meshes.size());
        m_state.scene.meshes.push_back(std::move(mesh));
        m_meshes[gltfMesh] = index;
        // The load took the first half of the bar, the meshes fill the second: the first of 4
        // meshes brings it to 0.625. Unused meshes are in the divisor, so it may end below 1.
        m_state.context.progress(0.5f + 0.5f * float(m_meshes.size()) / float(m_model.meshes.size()));
        return index;
    }

    // A full matrix wins over the separate parts. It is copied number by number, since glTF and
    // glm both store matrices column by column. Parts that are absent or of the wrong length keep
    // the identity.
    static glm::mat4 localTransform(const tinygltf::Node& node) {
        if (node.matrix.size() == 16) {
            glm::mat4 m;
            for (int i = 0; i < 16; ++i)
                glm::value_ptr(m)[i] = float(node.matrix[std::size_t(i)]);
            return m;
        }
        glm::vec3 t(0.0f), s(1.0f);
        // This constructor takes w first, so this is the identity; the file keeps w last, hence
        // the reordering below.
        glm::quat r(1.0f, 0.0f, 0.0f, 0.0f);
        if (node.translation.size() == 3)
            t = glm::vec3(float(node.translation[0]), float(node.translation[1]), float(node.translation[2]));
        if (node.scale.size() == 3)
            s = glm::vec3(float(node.scale[0]), float(node.scale[1]), float(node.scale[2]));
        if (node.rotation.size() == 4) // x, y, z, w
            r = glm::quat(float(node.rotation[3]), float(node.rotation[0]), float(node.rotation[1]),
                          float(node.rotation[2]));
        // Translation * rotation * scale without the matrix products: scaling each column of the
        // rotation applies the scale first, and the last column holds the translation. A scale of
        // (2,1,1) doubles column 0 only.
        glm::mat4 m = glm::mat4_cast(r);
        m[0] *= s.x;
        m[1] *= s.y;
        m[2] *= s.z;
        m[3] = glm::vec4(t, 1.0f);
        return m;
    }

    // The scene's node trees, walked with a stack of our own, parents before
    // children; a node reached twice (two parents, a cycle) is refused.
    void convertNodes() {
        const std::size_t count = m_model.nodes.size();
        if (count > m_state.context.limits().maxNodes)
            throw ImportError("more than " + std::to_string(m_state.context.limits().maxNodes) + " nodes");
        std::vector<int> parentCount(count, 0);
        for (const tinygltf::Node& node : m_model.nodes)
            for (int child : node.children) {
                if (child < 0 || std::size_t(child) >= count)
                    throw ImportError("a node names child " + std::to_string(child) + " of " +
                                      std::to_string(count));
                if (++parentCount[std::size_t(child)] > 1)
                    throw ImportError("node " + std::to_string(child) + " has more than one parent");
            }
        // With one parent each, a cycle is a chain of parents that comes back
        // to where it started; each chain is followed once.
        std::vector<int> parent(count, -1);
        for (std::size_t i = 0; i < count; ++i)
            for (int child : m_model.nodes[i].children)
                parent[std::size_t(child)] = int(i);
        std::vector<std::size_t> chain(count, 0); // 0: not followed yet, else the start + 1
        for (std::size_t start = 0; start < count; ++start) {
            std::size_t node = start;
            // Climbs from start towards its root and stops at a node marked by an earlier start,
            // as everything above that one has been followed already. Meeting its own mark is a
            // cycle: with 0 and 1 as each other's parent, start 0 marks both and comes back to 0.
            // Each node is marked once, which keeps the work in step with the node count.
            while (chain[node] == 0) {
                chain[node] = start + 1;
                if (parent[node] < 0)
                    break;
                node = std::size_t(parent[node]);
                if (chain[node] == start + 1)
                    throw ImportError("nodes in a cycle (node " + std::to_string(node) + ")");
            }
        }
        std::vector<int> roots;
        // A file without a default scene gets its first one. An index past the scenes falls to the
        // branch for files with none.
        const int sceneIndex = m_model.defaultScene >= 0 ? m_model.defaultScene : 0;
        if (std::size_t(sceneIndex) < m_model.scenes.size()) {
            roots = m_model.scenes[std::size_t(sceneIndex)].nodes;
        } else {
            // No scene: every node without a parent is a root.
            for (std::size_t i = 0; i < count; ++i)
                if (parentCount[i] == 0)
                    roots.push_back(int(i));
        }
        std::vector<bool> visited(count, false);
        struct Pending {
            int node;
            int parent;
            int depth;
        };
        std::vector<Pending> stack;
        // Pushed in reverse, as the stack hands back the last one first; the nodes then come out
        // in the file's order. The children below are pushed the same way. Roots have no parent,
        // -1, and count as level 1.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it)
            stack.push_back({*it, -1, 1});
        const int maxDepth = m_state.context.limits().maxNodeDepth;
        std::size_t walked = 0;
        while (!stack.empty()) {
            const Pending pending = stack.back();
            stack.pop_back();
            if (pending.node < 0 || std::size_t(pending.node) >= count)
                throw ImportError("the scene names node " + std::to_string(pending.node) + " of " +
                                  std::to_string(count));
            // The parent count does not cover the scene's list, which can name a node twice or
            // name one that is also another's child.
            if (visited[std::size_t(pending.node)])
                throw ImportError("node " + std::to_string(pending.node) + " is reached twice");
            if (pending.depth > maxDepth)
                throw ImportError("a node tree deeper than " + std::to_string(maxDepth) + " levels");
            visited[std::size_t(pending.node)] = true;
            if (++walked % 4096 == 0)
                m_state.context.pollCancel();
            const tinygltf::Node& source = m_model.nodes[std::size_t(pending.node)];
            ImportedNode node;
            node.name = source.name;
            // An index into the scene's nodes, not the file's. The parent was added before its
            // children were pushed, so a parent's index is always below its child's.
            node.parent = pending.parent;
            node.local = localTransform(source);
            node.mesh = meshIndex(source.mesh);
            const int index = int(m_state.scene.nodes.size());
            m_state.scene.nodes.push_back(std::move(node));
            for (auto child = source.children.rbegin(); child != source.children.rend(); ++child)
                stack.push_back({*child, index, pending.depth + 1});
        }
    }

    static const tinygltf::Value* member(const tinygltf::ExtensionMap& extensions, const char* name) {
        const auto it = extensions.find(name);
        return it == extensions.end() || !it->second.IsObject() ? nullptr : &it->second;
    }

    // Missing keys and values of another type give the fallback; tinygltf returns a null value for
    // a key it does not find.
    static double number(const tinygltf::Value& object, const char* key, double fallback) {
        const tinygltf::Value& value = object.Get(key);
        return value.IsNumber() ? value.GetNumberAsDouble() : fallback;
    }

    // An array of the wrong length is ignored as a whole, while in one of the right length only
    // the entries that are no numbers keep the fallback: [2, "x"] over (1, 1) gives (2, 1).
    template <typename Vec>
    static Vec numbers(const tinygltf::Value& object, const char* key, Vec fallback) {
        const tinygltf::Value& value = object.Get(key);
        if (!value.IsArray() || value.ArrayLen() != std::size_t(Vec::length()))
            return fallback;
        for (int i = 0; i < Vec::length(); ++i)
            fallback[i] = float(value.Get(i).IsNumber() ? value.Get(i).GetNumberAsDouble() : fallback[i]);
        return fallback;
    }

    // Values the file may not use leave the glTF default in place, with a warning.
    ImportedWrap wrap(int value) const {
        switch (value) {
        case TINYGLTF_TEXTURE_WRAP_REPEAT:
            return ImportedWrap::Repeat;
        case TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE:
            return ImportedWrap::ClampToEdge;
        case TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT:
            return ImportedWrap::MirroredRepeat;
        default:
            m_state.context.warn("read wrap mode " + std::to_string(value) + " as repeat");
            return ImportedWrap::Repeat;
        }
    }

    // -1 is tinygltf's mark for a filter the file does not set, so it takes the default without a
    // warning. The mipmap filters make sense only for minification; as a magnification filter they
    // warn and become linear.
    ImportedFilter filter(int value, bool minification) const {
        const ImportedFilter fallback =
            minification ? ImportedFilter::LinearMipmapLinear : ImportedFilter::Linear;
        switch (value) {
        case -1:
            return fallback;
        case TINYGLTF_TEXTURE_FILTER_NEAREST:
            return ImportedFilter::Nearest;
        case TINYGLTF_TEXTURE_FILTER_LINEAR:
            return ImportedFilter::Linear;
        default:
            break;
        }
        if (minification) {
            switch (value) {
            case TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_NEAREST:
                return ImportedFilter::NearestMipmapNearest;
            case TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_NEAREST:
                return ImportedFilter::LinearMipmapNearest;
            case TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_LINEAR:
                return ImportedFilter::NearestMipmapLinear;
            case TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR:
                return ImportedFilter::LinearMipmapLinear;
            default:
                break;
            }
        }
        m_state.context.warn("read " + std::string(minification ? "minification" : "magnification") +
                             " filter " + std::to_string(value) + " as the default");
        return fallback;
    }

    ImportedSampler sampler(int index) const {
        ImportedSampler result;
        if (index < 0)
            return result;
        if (std::size_t(index) >= m_model.samplers.size()) {
            m_state.context.warn("read sampler " + std::to_string(index) + " of " +
                                 std::to_string(m_model.samplers.size()) + " as the default");
            return result;
        }
        const tinygltf::Sampler& source = m_model.samplers[std::size_t(index)];
        result.wrapS = wrap(source.wrapS);
        result.wrapT = wrap(source.wrapT);
        result.magFilter = filter(source.magFilter, false);
        result.minFilter = filter(source.minFilter, true);
        return result;
    }

    // Resolves a material's reference step by step, from texture to source and sampler and on to
    // the scene's image through imageIndex. With a negative index it returns a default texture. A
    // picture that could not be decoded brings its -1 along, so the material ends up without it.
    ImportedTexture texture(int index, int texCoord, const tinygltf::ExtensionMap& extensions) const {
        ImportedTexture texture;
        if (index < 0)
            return texture;
        if (std::size_t(index) >= m_model.textures.size())
            throw ImportError("a material names texture " + std::to_string(index) + " of " +
                              std::to_string(m_model.textures.size()));
        const int source = m_model.textures[std::size_t(index)].source;
        texture.sampler = sampler(m_model.textures[std::size_t(index)].sampler);
        if (source >= 0 && std::size_t(source) < m_state.imageIndex.size())
            texture.image = m_state.imageIndex[std::size_t(source)];
        texture.texCoord = texCoord;
        if (const tinygltf::Value* transform = member(extensions, "KHR_texture_transform")) {
            texture.offset = numbers(*transform, "offset", glm::vec2(0.0f));
            texture.rotation = float(number(*transform, "rotation", 0.0));
            texture.scale = numbers(*transform, "scale", glm::vec2(1.0f));
            // The extension's own set replaces the one given with the reference, so it is applied
            // before the set is checked.
            if (transform->Has("texCoord"))
                texture.texCoord = int(number(*transform, "texCoord", texCoord));
        }
        // convertPrimitive reads just TEXCOORD_0 and TEXCOORD_1, so a texture on another set has
        // no coordinates to use and loses its image.
        if (texture.texCoord != 0 && texture.texCoord != 1) {
            m_state.context.warn("left out a texture of texture coordinate set " + std::to_string(texCoord));
            texture.image = -1;
            texture.texCoord = 0;
        }
        return texture;
    }

    ImportedTexture texture(const tinygltf::TextureInfo& info) const {
        return texture(info.index, info.texCoord, info.extensions);
    }

    template <int N>
    static glm::vec<N, float> factor(const std::vector<double>& values, glm::vec<N, float> fallback) {
        if (values.size() == std::size_t(N))
            for (int i = 0; i < N; ++i)
                fallback[i] = float(values[std::size_t(i)]);
        return fallback;
    }

    // Replaces the metallic-roughness values that convertMaterials set before. The factors are
    // converted first and stand by themselves when there is no glossiness texture or no room for a
    // converted one; otherwise a new image takes over their part.
    void convertSpecularGlossiness(const tinygltf::Value& ext, ImportedMaterial& material) {
        const glm::vec4 diffuse = numbers(ext, "diffuseFactor", glm::vec4(1.0f));
        const glm::vec3 specular = numbers(ext, "specularFactor", glm::vec3(1.0f));
        const float glossiness = float(number(ext, "glossinessFactor", 1.0));
        material.metallicFactor = metallicFromSpecularGlossiness(glm::vec3(diffuse), specular);
        material.roughnessFactor = 1.0f - glossiness;
        material.baseColorFactor = diffuse;
        material.metallicRoughnessTexture = {};
        const auto textureOf = [&](const char* key) {
            const tinygltf::Value& info = ext.Get(key);
            if (!info.IsObject())
                return ImportedTexture{};
            return texture(int(number(info, "index", -1)), int(number(info, "texCoord", 0)), {});
        };
        material.baseColorTexture = textureOf("diffuseTexture");
        const ImportedTexture glossy = textureOf("specularGlossinessTexture");
        if (!glossy.present())
            return;
        // Glossiness lives in the picture's alpha: a texture of roughness and
        // metalness is made from it, texel by texel.
        const ImportedImage& source = m_state.scene.images[std::size_t(glossy.image)];
        // Room is claimed before the converted picture is made, by the size of the source's
        // pixels.
        if (!m_state.context.reserveImageBytes(source.rgba.size())) {
            m_state.context.warn("left out " + source.name +
                                 " as metallic-roughness: the model's images exceed the decoded limit");
            return;
        }
        ImportedImage converted =
            metallicRoughnessFromSpecularGlossiness(source, glm::vec3(diffuse), specular, glossiness);
        // The copy keeps the sampler, coordinate set and transform of the glossiness texture; only
        // the image differs. Its number is the list's size before the push below.
        material.metallicRoughnessTexture = glossy;
        material.metallicRoughnessTexture.image = int(m_state.scene.images.size());
        // The factors went into the conversion of the texels, so they are set to 1 here and not
        // applied a second time.
        material.metallicFactor = 1.0f;
        material.roughnessFactor = 1.0f;
        // Must stay last: source refers into this same vector, and growing it can move the
        // elements.
        m_state.scene.images.push_back(std::move(converted));
    }

    void convertMaterials() {
        for (const tinygltf::Material& source : m_model.materials) {
            ImportedMaterial material;
            material.name = source.name;
            const tinygltf::PbrMetallicRoughness& pbr = source.pbrMetallicRoughness;
            material.baseColorFactor = factor<4>(pbr.baseColorFactor, glm::vec4(1.0f));
            material.baseColorTexture = texture(pbr.baseColorTexture);
            material.metallicFactor = float(pbr.metallicFactor);
            material.roughnessFactor = float(pbr.roughnessFactor);
            material.metallicRoughnessTexture = texture(pbr.metallicRoughnessTexture);
            material.normalTexture = texture(source.normalTexture.index, source.normalTexture.texCoord,
                                             source.normalTexture.extensions);
            material.normalScale = float(source.normalTexture.scale);
            material.occlusionTexture =
                texture(source.occlusionTexture.index, source.occlusionTexture.texCoord,
                        source.occlusionTexture.extensions);
            material.occlusionStrength = float(source.occlusionTexture.strength);
            material.emissiveTexture = texture(source.emissiveTexture);
            material.emissiveFactor = factor<3>(source.emissiveFactor, glm::vec3(0.0f));
            material.alphaMode = source.alphaMode == "MASK"    ? ImportedAlphaMode::Mask
                                 : source.alphaMode == "BLEND" ? ImportedAlphaMode::Blend
                                                               : ImportedAlphaMode::Opaque;
            material.alphaCutoff = float(source.alphaCutoff);
            material.doubleSided = source.doubleSided;
            if (const tinygltf::Value* strength =
                    member(source.extensions, "KHR_materials_emissive_strength"))
                material.emissiveStrength = float(number(*strength, "emissiveStrength", 1.0));
            material.unlit = member(source.extensions, "KHR_materials_unlit") != nullptr;
            // Comes after the metallic-roughness values, because it overwrites them where the
            // extension is present.
            if (const tinygltf::Value* sg = member(source.extensions, "KHR_materials_pbrSpecularGlossiness"))
                convertSpecularGlossiness(*sg, material);
            m_state.scene.materials.push_back(std::move(material));
        }
    }

    const tinygltf::Model& m_model;
    LoadState& m_state;
    std::map<int, int> m_meshes;
    // An accessor without a view stands for zeros; no more of them than a
    // model's largest buffer could hold.
    std::uint64_t m_maxUnbackedCount = 1u << 24;
};

std::string firstLine(const std::string& text) {
    const std::size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

} // namespace

// The order matters: the container and the document are checked before tinygltf gets the bytes,
// and the converter runs only on a model that loaded. The document parsed for the check is
// dropped, and tinygltf parses the bytes again by itself.
ImportedScene readGltf(std::span<const unsigned char> bytes, ImportContext& context) {
    const bool binary = isGlb(bytes);
    GlbChunks chunks;
    if (binary) {
        chunks = glbChunks(bytes);
        if (chunks.version != 2)
            throw ImportError("a GLB file of version " + std::to_string(chunks.version) + " (2 is read)");
    }
    checkDocument(parseDocument(binary ? chunks.json : bytes), binary ? &chunks : nullptr);
    context.progress(0.05f);

    ImportedScene scene;
    // Holds references to the scene and the context, and the loader gets its address for the
    // callbacks, so it has to live through both the load and the conversion.
    LoadState state{context, scene, {}, {}, {}};
    tinygltf::TinyGLTF loader;
    loader.SetFsCallbacks({&fileExists, &expandFilePath, &readWholeFile, &writeWholeFile, &state});
    loader.SetImageLoader(&loadImage, &state);
    tinygltf::Model model;
    std::string error, warning;
    const bool loaded = binary ? loader.LoadBinaryFromMemory(&model, &error, &warning, bytes.data(),
                                                             unsigned(bytes.size()), "")
                               : loader.LoadASCIIFromString(&model, &error, &warning,
                                                            reinterpret_cast<const char*>(bytes.data()),
                                                            unsigned(bytes.size()), "");
    // Asked before the result is looked at: a cancelled load can also return false and would
    // otherwise be reported as a broken document.
    context.pollCancel();
    if (!loaded) {
        // A refused file named by the model says more than tinygltf's line.
        throw ImportError(!state.resourceError.empty()
                              ? state.resourceError
                              : "the glTF document does not read: " + firstLine(error));
    }
    if (!state.resourceError.empty()) {
        // Images are optional to tinygltf; one outside the folder is not.
        if (state.resourceError.find("model's folder") != std::string::npos)
            throw ImportError(state.resourceError);
        context.warn("left out " + state.resourceError);
    }
    context.progress(0.5f);
    GltfConverter(model, state).convert();
    return scene;
}

} // namespace all

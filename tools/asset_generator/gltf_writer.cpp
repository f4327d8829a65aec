/*
 * Serialises scene nodes and materials as a glTF 2.0 document with one binary buffer. Materials
 * come first, because meshes refer to them by index; each node then appends its vertex and index
 * arrays to a Builder, which keeps the bytes together with the JSON of the views and accessors
 * that describe them. The JSON pieces are gathered in lists and joined at the end. Since glTF
 * links everything by position in an array, the order in which pieces are added is part of the
 * result.
 */
#include "gltf_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace assetgen {

namespace {

// Seven significant digits keep the text short: 0.1f prints as 0.1.
std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", double(v));
    return buf;
}

// Puts a backslash before quotes and backslashes, which would otherwise end the JSON string or
// start an escape.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string base64(const std::vector<unsigned char>& data) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        unsigned v = unsigned(data[i]) << 16 | unsigned(data[i + 1]) << 8 | data[i + 2];
        out += table[v >> 18];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += table[v & 63];
    }
    // One or two bytes are left over; the missing ones count as zero and are marked by padding.
    // The single byte 0x4D gives the indices 19 and 16, so TQ==.
    if (i < data.size()) {
        unsigned v = unsigned(data[i]) << 16 | (i + 1 < data.size() ? unsigned(data[i + 1]) << 8 : 0);
        out += table[v >> 18];
        out += table[(v >> 12) & 63];
        out += i + 1 < data.size() ? table[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Collects the buffer and its descriptions. Entries are only appended, so an index returned by
// view or accessor stays valid as the buffer grows.
class Builder {
public:
    std::vector<unsigned char> bin;
    std::vector<std::string> views, accessors;

    // Appends raw data as a buffer view (4-byte aligned) and returns its index.
    size_t view(const void* data, size_t size, int target) {
        // The padding goes in before the offset is taken, so it belongs to no view: after 6 bytes,
        // the next view starts at 8.
        while (bin.size() % 4)
            bin.push_back(0);
        size_t offset = bin.size();
        const auto* p = static_cast<const unsigned char*>(data);
        bin.insert(bin.end(), p, p + size);
        views.push_back("{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) + ",\"byteLength\":" +
                        std::to_string(size) + ",\"target\":" + std::to_string(target) + "}");
        return views.size() - 1;
    }

    // The extra text is pasted in just before the closing brace, so it must be empty or start with
    // a comma.
    size_t accessor(size_t view, int componentType, size_t count, const char* type,
                    const std::string& extra = "") {
        accessors.push_back("{\"bufferView\":" + std::to_string(view) + ",\"componentType\":" +
                            std::to_string(componentType) + ",\"count\":" + std::to_string(count) +
                            ",\"type\":\"" + type + "\"" + extra + "}");
        return accessors.size() - 1;
    }
};

constexpr int kArrayBuffer = 34962, kElementArrayBuffer = 34963, kFloat = 5126, kUnsignedInt = 5125;

} // namespace

// Each mesh needs normals, uvs and colors at least as long as its positions, as they are read with
// the same index. Every node's material must be in the materials list.
GltfFiles writeGltf(const std::vector<SceneNode>& nodes, const std::vector<LoaderMaterial>& materials,
                    const GltfOptions& options) {
    Builder b;
    std::map<std::string, size_t> materialIndex;
    std::vector<std::string> images, textures, materialJson;
    // Adds an image and a texture in step, so both have the same index. A file used by two
    // materials gets two entries.
    auto texture = [&](const std::string& file) {
        images.push_back("{\"uri\":" + quoted(file) + "}");
        textures.push_back("{\"sampler\":0,\"source\":" + std::to_string(images.size() - 1) + "}");
        return textures.size() - 1;
    };
    for (const LoaderMaterial& m : materials) {
        std::string pbr = "\"baseColorFactor\":[" + num(m.baseColor[0]) + "," + num(m.baseColor[1]) + "," +
                          num(m.baseColor[2]) + "," + num(m.baseColor[3]) +
                          "],\"metallicFactor\":" + num(m.metallic) +
                          ",\"roughnessFactor\":" + num(m.roughness);
        std::string extra;
        if (options.textures && !m.baseColorTexture.empty())
            pbr += ",\"baseColorTexture\":{\"index\":" + std::to_string(texture(m.baseColorTexture)) + "}";
        if (options.textures && !m.normalTexture.empty())
            extra += ",\"normalTexture\":{\"index\":" + std::to_string(texture(m.normalTexture)) + "}";
        // Written only when some channel is above zero; glTF takes a missing emissiveFactor as
        // black.
        if (m.emissive[0] > 0 || m.emissive[1] > 0 || m.emissive[2] > 0)
            extra += ",\"emissiveFactor\":[" + num(m.emissive[0]) + "," + num(m.emissive[1]) + "," +
                     num(m.emissive[2]) + "]";
        if (m.blend)
            extra += ",\"alphaMode\":\"BLEND\"";
        materialJson.push_back("{\"name\":" + quoted(m.name) + ",\"pbrMetallicRoughness\":{" + pbr + "}" +
                               extra + "}");
        // Materials are looked up by name later; if two share a name, the later one is used by all
        // nodes that ask for it.
        materialIndex[m.name] = materialJson.size() - 1;
    }

    std::vector<std::string> meshJson, nodeJson;
    std::string children;
    for (const SceneNode& node : nodes) {
        const Mesh& m = node.mesh;
        // Starts inside out so that the first vertex sets both corners.
        Vec3 mn{1e30f, 1e30f, 1e30f}, mx{-1e30f, -1e30f, -1e30f};
        std::vector<float> pos, nrm, uv, col;
        for (size_t i = 0; i < m.positions.size(); ++i) {
            Vec3 p = m.positions[i];
            mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
            mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
            pos.insert(pos.end(), {p.x, p.y, p.z});
            nrm.insert(nrm.end(), {m.normals[i].x, m.normals[i].y, m.normals[i].z});
            uv.insert(uv.end(), {m.uvs[i][0], m.uvs[i][1]});
            col.insert(col.end(), m.colors[i].begin(), m.colors[i].end());
        }
        size_t n = m.positions.size();
        // glTF requires min and max on the position accessor; the other attributes go without.
        std::string bounds = ",\"min\":[" + num(mn.x) + "," + num(mn.y) + "," + num(mn.z) + "],\"max\":[" +
                             num(mx.x) + "," + num(mx.y) + "," + num(mx.z) + "]";
        // The view has to exist before its accessor, and the nested call ensures that. Sizes are
        // in bytes, 4 for each float or index, while n counts vertices.
        size_t aPos = b.accessor(b.view(pos.data(), pos.size() * 4, kArrayBuffer), kFloat, n, "VEC3", bounds);
        size_t aNrm = b.accessor(b.view(nrm.data(), nrm.size() * 4, kArrayBuffer), kFloat, n, "VEC3");
        size_t aUv = b.accessor(b.view(uv.data(), uv.size() * 4, kArrayBuffer), kFloat, n, "VEC2");
        size_t aCol = b.accessor(b.view(col.data(), col.size() * 4, kArrayBuffer), kFloat, n, "VEC4");
        size_t aIdx = b.accessor(b.view(m.indices.data(), m.indices.size() * 4, kElementArrayBuffer),
                                 kUnsignedInt, m.indices.size(), "SCALAR");
        // One triangle-list primitive for each node. Looking up the material with at throws
        // std::out_of_range for an unknown name instead of quietly using material 0.
        meshJson.push_back("{\"name\":" + quoted(node.name) +
                           ",\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(aPos) +
                           ",\"NORMAL\":" + std::to_string(aNrm) + ",\"TEXCOORD_0\":" + std::to_string(aUv) +
                           ",\"COLOR_0\":" + std::to_string(aCol) + "},\"indices\":" + std::to_string(aIdx) +
                           ",\"material\":" + std::to_string(materialIndex.at(node.material())) +
                           ",\"mode\":4}]}");
        nodeJson.push_back("{\"name\":" + quoted(node.name) +
                           ",\"mesh\":" + std::to_string(meshJson.size() - 1) + "}");
        // This is the node's final index, not an off-by-one: the root is inserted at the front
        // after the loop and moves every node up by one, so the first part, now at 0, becomes
        // child 1.
        children += (children.empty() ? "" : ",") + std::to_string(nodeJson.size());
    }
    // One root groups the parts, as a modelling tool's export would.
    nodeJson.insert(nodeJson.begin(),
                    "{\"name\":\"" + options.rootName + "\",\"children\":[" + children + "]}");

    auto join = [](const std::vector<std::string>& items) {
        std::string s;
        for (size_t i = 0; i < items.size(); ++i)
            s += (i ? ",\n" : "\n") + items[i];
        return s;
    };
    GltfFiles out;
    // The bytes are returned in both modes. With an empty binName they are also embedded in the
    // JSON as a data uri; otherwise the JSON names the file and the caller has to store the bytes
    // under that name.
    out.bin = b.bin;
    std::string uri =
        options.binName.empty() ? "data:application/octet-stream;base64," + base64(b.bin) : options.binName;
    std::string json = "{\n\"asset\":{\"version\":\"2.0\",\"generator\":\"Duoscope asset generator\"},\n"
                       "\"scene\":0,\n\"scenes\":[{\"name\":\"" +
                       options.sceneName + "\",\"nodes\":[0]}],\n";
    json += "\"nodes\":[" + join(nodeJson) + "],\n";
    json += "\"meshes\":[" + join(meshJson) + "],\n";
    json += "\"materials\":[" + join(materialJson) + "],\n";
    // glTF does not allow empty arrays here, so the three sections are left out together when no
    // material uses a texture. Otherwise all textures share sampler 0.
    if (!textures.empty()) {
        json += "\"samplers\":[{\"magFilter\":9729,\"minFilter\":9987,\"wrapS\":10497,\"wrapT\":10497}],\n";
        json += "\"images\":[" + join(images) + "],\n";
        json += "\"textures\":[" + join(textures) + "],\n";
    }
    json += "\"accessors\":[" + join(b.accessors) + "],\n";
    json += "\"bufferViews\":[" + join(b.views) + "],\n";
    // The length is that of the raw bytes, also when the uri holds the longer base64 text.
    json += "\"buffers\":[{\"uri\":" + quoted(uri) + ",\"byteLength\":" + std::to_string(b.bin.size()) +
            "}]\n}\n";
    out.json = json;
    return out;
}

} // namespace assetgen

/*
 * Generates square models on disk as test input, in glTF or Wavefront OBJ form. The glTF writer
 * packs one square's geometry into a single byte buffer, describes it in JSON that refers to it by
 * fixed indices, and lets the nodes place that one mesh. The buffer then goes out in a file beside
 * the JSON, as a data URI, or as a GLB chunk. The OBJ writer shares no geometry: it writes corners
 * of its own for each node, already moved and scaled. Both report nothing to the caller when a
 * file can't be opened.
 */
#include "test_models.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <array>

namespace qt3d_testing {

// The byte buffer is built first because the JSON quotes its offsets and final length. Image files
// are saved along the way, before the model file itself is opened, so they can exist even when
// that open fails.
void writeSquaresGltf(const QString& path, const std::vector<GltfNode>& nodes, GltfOptions options) {
    // Positions, normals, texture coordinates, then indices (two triangles).
    const std::array<float, 12> positions{-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    const std::array<float, 12> normals{0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1};
    const std::array<float, 8> texCoords{0, 1, 1, 1, 1, 0, 0, 0};
    // Corners 0, 2, 1 run counter-clockwise seen from -Z: (2,2,0) x (2,0,0) = (0,0,-4), the same
    // way as the normals. Swapping two indices would turn the face away from its normal.
    const std::array<quint16, 6> indices{0, 2, 1, 0, 3, 2};
    QByteArray data;
    data.append(reinterpret_cast<const char*>(positions.data()), sizeof(positions));
    data.append(reinterpret_cast<const char*>(normals.data()), sizeof(normals));
    data.append(reinterpret_cast<const char*>(texCoords.data()), sizeof(texCoords));
    data.append(reinterpret_cast<const char*>(indices.data()), sizeof(indices));

    const QFileInfo info(path);
    // completeBaseName drops only the last suffix, so dir/a.b.gltf gives dir/a.b. Files are saved
    // under this path, while the URIs in the JSON hold the bare name, since they resolve relative
    // to the model file.
    const QString sibling = info.path() + "/" + info.completeBaseName();

    QJsonArray sceneNodes;
    QJsonArray nodeArray;
    // Marks the nodes some other entry lists as a child, so that only the rest become scene roots.
    // An index out of range is ignored here but still written to the file. Two nodes naming each
    // other are both marked, which leaves the scene without roots.
    std::vector<bool> isChild(nodes.size(), false);
    for (const GltfNode& node : nodes)
        for (int child : node.children)
            if (child >= 0 && size_t(child) < nodes.size())
                isChild[size_t(child)] = true;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const GltfNode& node = nodes[i];
        QJsonObject object{
            {"name", node.name},
            {"mesh", 0},
            {"translation", QJsonArray{node.translation.x(), node.translation.y(), node.translation.z()}},
            {"scale", QJsonArray{node.scale, node.scale, node.scale}},
        };
        if (!node.children.empty()) {
            QJsonArray children;
            for (int child : node.children)
                children.append(child);
            object.insert("children", children);
        }
        nodeArray.append(object);
        if (!isChild[i])
            sceneNodes.append(int(i));
    }

    // Texture coordinates are left out of the attributes unless a texture is asked for, but their
    // view and accessor are written either way, so the indices stay at accessor 3.
    QJsonObject attributes{{"POSITION", 0}, {"NORMAL", 1}};
    QJsonObject pbr{{"baseColorFactor", QJsonArray{0.2, 0.8, 0.2, 1.0}}, {"metallicFactor", 0.0}};
    QJsonObject extra;
    // Maps of the material beside its metallic-roughness block.
    QJsonObject materialMaps;
    // The offsets follow the order of the appends above: 12 floats are 48 bytes, 8 floats are 32,
    // 6 indices are 12, 140 in all. Changing an array means changing these numbers too.
    QJsonArray bufferViews{
        QJsonObject{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 48}, {"target", 34962}},
        QJsonObject{{"buffer", 0}, {"byteOffset", 48}, {"byteLength", 48}, {"target", 34962}},
        QJsonObject{{"buffer", 0}, {"byteOffset", 96}, {"byteLength", 32}, {"target", 34962}},
        QJsonObject{{"buffer", 0}, {"byteOffset", 128}, {"byteLength", 12}, {"target", 34963}},
    };
    if (options.textured) {
        attributes.insert("TEXCOORD_0", 2);
        // Replaces the green factor: glTF multiplies the factor with the texture, so only white
        // leaves the texture's colour as it is.
        pbr.insert("baseColorFactor", QJsonArray{1.0, 1.0, 1.0, 1.0});
        pbr.insert("baseColorTexture", QJsonObject{{"index", 0}});
        QImage texture(options.textureSize, QImage::Format_RGB32);
        texture.fill(options.textureColor);
        extra.insert("textures", QJsonArray{QJsonObject{{"source", 0}}});
        if (options.binary) {
            // Embedded, as GLB files carry their images: a view into the buffer.
            QByteArray png;
            QBuffer device(&png);
            device.open(QIODevice::WriteOnly);
            texture.save(&device, "PNG");
            // The outer remainder turns a padding of 4 into 0: a size of 141 gets 3 bytes, 140
            // gets none.
            data.append(QByteArray((4 - data.size() % 4) % 4, '\0'));
            // The offset is read before the PNG is appended, so it points at the image's first
            // byte. This becomes view 4, the index the image entry names.
            bufferViews.append(QJsonObject{
                {"buffer", 0}, {"byteOffset", int(data.size())}, {"byteLength", int(png.size())}});
            data.append(png);
            extra.insert("images", QJsonArray{QJsonObject{{"bufferView", 4}, {"mimeType", "image/png"}}});
        } else {
            texture.save(sibling + ".png");
            QJsonArray images{QJsonObject{{"uri", info.completeBaseName() + ".png"}}};
            QJsonArray textures{QJsonObject{{"source", 0}}};
            const char* maps[] = {"emissiveTexture", "occlusionTexture", "metallicRoughnessTexture"};
            // Map 0 is the base colour saved above, so a count of 1 adds nothing, and counts above
            // 4 act as 4. A count of 3 writes the _1 (emissive) and _2 (occlusion) images; only
            // map 3 belongs in the metallic-roughness block.
            for (int map = 1; map < std::min(options.textureMaps, 4); ++map) {
                const QString name = info.completeBaseName() + QStringLiteral("_%1.png").arg(map);
                texture.save(info.path() + "/" + name);
                images.append(QJsonObject{{"uri", name}});
                textures.append(QJsonObject{{"source", map}});
                (map == 3 ? pbr : materialMaps)[maps[map - 1]] = QJsonObject{{"index", map}};
            }
            extra.insert("images", images);
            // Replaces the single-entry list inserted earlier under the same key.
            extra.insert("textures", textures);
        }
    }

    // Taken after an embedded image has joined the buffer and before the BIN chunk is padded, so
    // it counts no trailing padding.
    QJsonObject buffer{{"byteLength", int(data.size())}};
    if (options.dataUri)
        buffer.insert("uri", QString::fromLatin1("data:application/octet-stream;base64," + data.toBase64()));
    else if (!options.binary)
        buffer.insert("uri", info.completeBaseName() + ".bin");

    QJsonObject material{{"name", "Own"}, {"pbrMetallicRoughness", pbr}};
    for (auto it = materialMaps.begin(); it != materialMaps.end(); ++it)
        material.insert(it.key(), it.value());
    QJsonObject gltf{
        {"asset", QJsonObject{{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", QJsonArray{QJsonObject{{"nodes", sceneNodes}}}},
        {"nodes", nodeArray},
        {"meshes", QJsonArray{QJsonObject{
                       {"primitives", QJsonArray{QJsonObject{
                                          {"attributes", attributes},
                                          {"indices", 3},
                                          {"material", 0},
                                      }}},
                   }}},
        {"materials", QJsonArray{material}},
        {"buffers", QJsonArray{buffer}},
        {"bufferViews", bufferViews},
        {"accessors",
         QJsonArray{
             QJsonObject{{"bufferView", 0},
                         {"componentType", 5126},
                         {"count", 4},
                         {"type", "VEC3"},
                         {"min", QJsonArray{-1, -1, 0}},
                         {"max", QJsonArray{1, 1, 0}}},
             QJsonObject{{"bufferView", 1}, {"componentType", 5126}, {"count", 4}, {"type", "VEC3"}},
             QJsonObject{{"bufferView", 2}, {"componentType", 5126}, {"count", 4}, {"type", "VEC2"}},
             QJsonObject{{"bufferView", 3}, {"componentType", 5123}, {"count", 6}, {"type", "SCALAR"}},
         }},
    };
    for (auto it = extra.begin(); it != extra.end(); ++it)
        gltf.insert(it.key(), it.value());

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    if (!options.binary) {
        if (!options.dataUri) {
            QFile binaryFile(sibling + ".bin");
            if (binaryFile.open(QIODevice::WriteOnly))
                binaryFile.write(data);
        }
        file.write(QJsonDocument(gltf).toJson());
        return;
    }
    // GLB: 12-byte header, then chunks padded to four bytes (JSON with spaces, BIN with zeros).
    QByteArray json = QJsonDocument(gltf).toJson(QJsonDocument::Compact);
    json.append(QByteArray((4 - json.size() % 4) % 4, ' '));
    data.append(QByteArray((4 - data.size() % 4) % 4, '\0'));
    // GLB integers are little-endian whatever the host's byte order: 140 becomes 8C 00 00 00.
    const auto u32 = [](quint32 value) {
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = char((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    // The file header plus an 8-byte header (length, type) for each chunk: 400 bytes of JSON and
    // 140 of data give 568. Both sizes must already include their padding.
    const quint32 total = quint32(12 + 8 + json.size() + 8 + data.size());
    file.write("glTF" + u32(2) + u32(total));
    file.write(u32(quint32(json.size())) + "JSON" + json);
    // The explicit length keeps the zero byte of the chunk type, which a conversion from a plain C
    // string would drop.
    file.write(u32(quint32(data.size())) + QByteArray("BIN\0", 4) + data);
}

// Node children are not looked at: each square is placed by its own translation and scale alone.
void writeSquaresObj(const QString& path, const std::vector<GltfNode>& nodes) {
    QByteArray text;
    // OBJ counts vertices from 1 and through the whole file, not per object, so each node moves
    // the base on by its four corners.
    int base = 1;
    for (const GltfNode& node : nodes) {
        text += "o " + node.name.toUtf8() + "\n";
        for (auto [x, y] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{1, 1}, std::pair{-1, 1}}) {
            // The transform is baked into the corners: translation (3,0,0) with scale 2 puts the
            // first one at (1,-2,0).
            const QVector3D p = node.translation + node.scale * QVector3D(float(x), float(y), 0);
            // QByteArray::number keeps six significant digits by default, so 1234.567 is written
            // as 1234.57.
            text += QByteArray("v ") + QByteArray::number(p.x()) + " " + QByteArray::number(p.y()) + " " +
                    QByteArray::number(p.z()) + "\n";
        }
        text += "vn 0 0 -1\n";
        // Counter-clockwise seen from -Z, where the normal points.
        const auto v = [base](int i) { return QByteArray::number(base + i) + "//1"; };
        // For the second node base is 5, and this face reads 5//1 7//1 6//1. Every face uses
        // normal 1, which serves them all because each node's normal is the same.
        text += "f " + v(0) + " " + v(2) + " " + v(1) + "\n";
        text += "f " + v(0) + " " + v(3) + " " + v(2) + "\n";
        base += 4;
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

} // namespace qt3d_testing

#include "test_models.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>

namespace qt3d_testing {

void writeSquaresGltf(const QString& path, const std::vector<GltfNode>& nodes) {
    // Positions, then normals, then indices (two triangles).
    const std::array<float, 12> positions{-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    const std::array<float, 12> normals{0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1};
    const std::array<quint16, 6> indices{0, 2, 1, 0, 3, 2};
    QByteArray data;
    data.append(reinterpret_cast<const char*>(positions.data()), sizeof(positions));
    data.append(reinterpret_cast<const char*>(normals.data()), sizeof(normals));
    data.append(reinterpret_cast<const char*>(indices.data()), sizeof(indices));

    // The buffer lives in a file beside the model: Qt 3D's glTF reader does not
    // take data URIs.
    const QString binaryPath = QFileInfo(path).path() + "/" + QFileInfo(path).completeBaseName() + ".bin";

    QJsonArray sceneNodes;
    QJsonArray nodeArray;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const GltfNode& node = nodes[i];
        nodeArray.append(QJsonObject{
            {"name", node.name},
            {"mesh", 0},
            {"translation", QJsonArray{node.translation.x(), node.translation.y(), node.translation.z()}},
            {"scale", QJsonArray{node.scale, node.scale, node.scale}},
        });
        sceneNodes.append(int(i));
    }
    const QJsonObject gltf{
        {"asset", QJsonObject{{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", QJsonArray{QJsonObject{{"nodes", sceneNodes}}}},
        {"nodes", nodeArray},
        {"meshes", QJsonArray{QJsonObject{
                       {"primitives", QJsonArray{QJsonObject{
                                          {"attributes", QJsonObject{{"POSITION", 0}, {"NORMAL", 1}}},
                                          {"indices", 2},
                                          {"material", 0},
                                      }}},
                   }}},
        {"materials",
         QJsonArray{QJsonObject{
             {"name", "Own"},
             {"pbrMetallicRoughness",
              QJsonObject{{"baseColorFactor", QJsonArray{0.2, 0.8, 0.2, 1.0}}, {"metallicFactor", 0.0}}},
         }}},
        {"buffers", QJsonArray{QJsonObject{
                        {"byteLength", int(data.size())},
                        {"uri", QFileInfo(binaryPath).fileName()},
                    }}},
        {"bufferViews",
         QJsonArray{
             QJsonObject{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 48}, {"target", 34962}},
             QJsonObject{{"buffer", 0}, {"byteOffset", 48}, {"byteLength", 48}, {"target", 34962}},
             QJsonObject{{"buffer", 0}, {"byteOffset", 96}, {"byteLength", 12}, {"target", 34963}},
         }},
        {"accessors",
         QJsonArray{
             QJsonObject{{"bufferView", 0},
                         {"componentType", 5126},
                         {"count", 4},
                         {"type", "VEC3"},
                         {"min", QJsonArray{-1, -1, 0}},
                         {"max", QJsonArray{1, 1, 0}}},
             QJsonObject{{"bufferView", 1}, {"componentType", 5126}, {"count", 4}, {"type", "VEC3"}},
             QJsonObject{{"bufferView", 2}, {"componentType", 5123}, {"count", 6}, {"type", "SCALAR"}},
         }},
    };
    QFile binary(binaryPath);
    if (binary.open(QIODevice::WriteOnly))
        binary.write(data);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(gltf).toJson());
}

void writeSquaresObj(const QString& path, const std::vector<GltfNode>& nodes) {
    QByteArray text;
    int base = 1;
    for (const GltfNode& node : nodes) {
        text += "o " + node.name.toUtf8() + "\n";
        for (auto [x, y] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{1, 1}, std::pair{-1, 1}}) {
            const QVector3D p = node.translation + node.scale * QVector3D(float(x), float(y), 0);
            text += QByteArray("v ") + QByteArray::number(p.x()) + " " + QByteArray::number(p.y()) + " " +
                    QByteArray::number(p.z()) + "\n";
        }
        text += "vn 0 0 -1\n";
        // Counter-clockwise seen from -Z, where the normal points.
        const auto v = [base](int i) { return QByteArray::number(base + i) + "//1"; };
        text += "f " + v(0) + " " + v(2) + " " + v(1) + "\n";
        text += "f " + v(0) + " " + v(3) + " " + v(2) + "\n";
        base += 4;
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

} // namespace qt3d_testing

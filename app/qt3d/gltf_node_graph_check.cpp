#include "gltf_node_graph_check.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kGlbMagic = 0x46546C67;     // "glTF"
constexpr std::uint32_t kGlbJsonChunk = 0x4E4F534A; // "JSON"
constexpr qsizetype kGlbHeaderSize = 12;
constexpr qsizetype kGlbChunkHeaderSize = 8;
// Version 1 (the KHR_binary_glTF extension): content length and format follow the header.
constexpr qsizetype kGlbVersion1HeaderSize = 20;

std::uint32_t readU32(QByteArrayView bytes, qsizetype offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | std::uint8_t(bytes[offset + i]);
    return value;
}

// One node graph in index form, whatever the glTF version called its nodes.
struct NodeGraph {
    std::vector<QString> names; // for messages
    std::vector<std::vector<qsizetype>> children;
};

// A child or scene entry: an index (glTF 2) or a node id (glTF 1); -1 when it names no node.
qsizetype nodeIndex(const QJsonValue& entry, const NodeGraph& graph, const QHash<QString, qsizetype>& ids) {
    if (entry.isString())
        return ids.value(entry.toString(), -1);
    if (!entry.isDouble())
        return -1;
    const double index = entry.toDouble();
    if (index < 0 || index >= double(graph.names.size()) || index != double(qsizetype(index)))
        return -1;
    return qsizetype(index);
}

QString describe(const QJsonValue& entry) {
    if (entry.isString())
        return QStringLiteral("\"%1\"").arg(entry.toString());
    if (entry.isDouble())
        return QString::number(entry.toDouble());
    return QStringLiteral("a non-index value");
}

QString nodeGraphProblem(const QJsonObject& root) {
    NodeGraph graph;
    QHash<QString, qsizetype> ids;
    std::vector<QJsonArray> childLists;
    const QJsonValue nodes = root.value(QLatin1String("nodes"));
    if (nodes.isArray()) {
        const QJsonArray list = nodes.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            graph.names.push_back(QString::number(i));
            childLists.push_back(list.at(i).toObject().value(QLatin1String("children")).toArray());
        }
    } else if (nodes.isObject()) {
        const QJsonObject byId = nodes.toObject();
        for (auto it = byId.begin(); it != byId.end(); ++it) {
            ids.insert(it.key(), qsizetype(graph.names.size()));
            graph.names.push_back(QStringLiteral("\"%1\"").arg(it.key()));
            childLists.push_back(it.value().toObject().value(QLatin1String("children")).toArray());
        }
    }
    const qsizetype count = qsizetype(graph.names.size());

    std::vector<qsizetype> parent(count, -1);
    for (qsizetype node = 0; node < count; ++node)
        for (const QJsonValue& entry : childLists[node]) {
            const qsizetype child = nodeIndex(entry, graph, ids);
            if (child < 0)
                return QStringLiteral("node %1 names the child %2, which is not one of its %3 nodes")
                    .arg(graph.names[node], describe(entry))
                    .arg(count);
            if (parent[child] >= 0)
                return QStringLiteral("node %1 is a child of both node %2 and node %3")
                    .arg(graph.names[child], graph.names[parent[child]], graph.names[node]);
            parent[child] = node;
        }

    // With one parent at most, a cycle shows as a walk up the parents that
    // comes back to a node of the same walk.
    enum class Mark : char { Unvisited, OnWalk, Done };
    std::vector<Mark> marks(count, Mark::Unvisited);
    for (qsizetype start = 0; start < count; ++start) {
        qsizetype node = start;
        while (node >= 0 && marks[node] == Mark::Unvisited) {
            marks[node] = Mark::OnWalk;
            node = parent[node];
        }
        if (node >= 0 && marks[node] == Mark::OnWalk)
            return QStringLiteral("node %1 is its own ancestor: the node graph has a cycle")
                .arg(graph.names[node]);
        for (node = start; node >= 0 && marks[node] == Mark::OnWalk; node = parent[node])
            marks[node] = Mark::Done;
    }

    // The scenes list their root nodes by index (or id) as well.
    const QJsonValue scenes = root.value(QLatin1String("scenes"));
    const auto checkScene = [&](const QJsonValue& scene) -> QString {
        for (const QJsonValue& entry : scene.toObject().value(QLatin1String("nodes")).toArray())
            if (nodeIndex(entry, graph, ids) < 0)
                return QStringLiteral("a scene names the node %1, which is not one of its %2 nodes")
                    .arg(describe(entry))
                    .arg(count);
        return {};
    };
    if (scenes.isArray()) {
        for (const QJsonValue& scene : scenes.toArray())
            if (QString problem = checkScene(scene); !problem.isEmpty())
                return problem;
    } else if (scenes.isObject()) {
        for (const QJsonValue& scene : scenes.toObject())
            if (QString problem = checkScene(scene); !problem.isEmpty())
                return problem;
    }
    return {};
}

QString jsonProblem(QByteArrayView json) {
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray());
    if (!document.isObject())
        return {};
    return nodeGraphProblem(document.object());
}

QString glbProblem(QByteArrayView bytes) {
    const qsizetype size = bytes.size();
    if (size < kGlbHeaderSize)
        return QStringLiteral("the GLB header is cut off after %1 bytes").arg(size);
    const std::uint32_t version = readU32(bytes, 4);
    const std::uint64_t length = readU32(bytes, 8);
    if (length > std::uint64_t(size))
        return QStringLiteral("the GLB header gives a length of %1 bytes, but the file has %2")
            .arg(length)
            .arg(size);

    if (version == 1) {
        if (length < std::uint64_t(kGlbVersion1HeaderSize))
            return QStringLiteral("the GLB header is cut off after %1 bytes").arg(length);
        const std::uint64_t contentLength = readU32(bytes, 12);
        if (contentLength > length - kGlbVersion1HeaderSize)
            return QStringLiteral("the GLB content of %1 bytes runs past the end of the file")
                .arg(contentLength);
        return jsonProblem(bytes.sliced(kGlbVersion1HeaderSize, qsizetype(contentLength)));
    }

    QByteArrayView json;
    bool seenJson = false;
    std::uint64_t offset = kGlbHeaderSize;
    while (offset < length) {
        if (length - offset < std::uint64_t(kGlbChunkHeaderSize))
            return QStringLiteral("the GLB chunk header at byte %1 is cut off").arg(offset);
        const std::uint64_t chunkLength = readU32(bytes, qsizetype(offset));
        const std::uint32_t chunkType = readU32(bytes, qsizetype(offset + 4));
        if (chunkLength > length - offset - kGlbChunkHeaderSize)
            return QStringLiteral(
                       "the GLB chunk at byte %1 gives a length of %2 bytes, past the end of the file")
                .arg(offset)
                .arg(chunkLength);
        if (offset == std::uint64_t(kGlbHeaderSize)) {
            if (chunkType != kGlbJsonChunk)
                return QStringLiteral("the first GLB chunk is not the JSON chunk");
            json = bytes.sliced(qsizetype(offset + kGlbChunkHeaderSize), qsizetype(chunkLength));
            seenJson = true;
        }
        offset += kGlbChunkHeaderSize + chunkLength;
    }
    if (!seenJson)
        return QStringLiteral("the GLB file has no JSON chunk");
    return jsonProblem(json);
}

} // namespace

QString gltfNodeGraphProblem(QByteArrayView contents) {
    if (contents.size() >= 4 && readU32(contents, 0) == kGlbMagic)
        return glbProblem(contents);
    return jsonProblem(contents);
}

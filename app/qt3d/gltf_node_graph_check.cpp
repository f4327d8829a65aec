/*
 * Turns a glTF document into index form and proves that its nodes make a forest. Raw bytes are
 * first reduced to one JSON object, either the whole text or the JSON chunk of a GLB. Both layouts
 * of "nodes", array and object, then fill the same lists, so the later passes do not care which
 * one was read. Child links are resolved first, then parent links are walked for cycles, then
 * scene entries are resolved. The cycle walk depends on the first pass having refused a second
 * parent. The first problem found ends the check.
 */
#include "gltf_node_graph_check.h"

#include "glb_chunks.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cstdint>
#include <vector>

namespace {

// One node graph in index form, whatever the glTF version called its nodes.
struct NodeGraph {
    std::vector<QString> names; // for messages
    std::vector<std::vector<qsizetype>> children;
};

// A child or scene entry: an index (glTF 2) or a node id (glTF 1); -1 when it names no node.
qsizetype nodeIndex(const QJsonValue& entry, const NodeGraph& graph, const QHash<QString, qsizetype>& ids) {
    // The id table is filled only when "nodes" is an object, so a string entry in a document with
    // a node array gives -1.
    if (entry.isString())
        return ids.value(entry.toString(), -1);
    if (!entry.isDouble())
        return -1;
    const double index = entry.toDouble();
    // The range is tested before the cast, since converting a double that does not fit the integer
    // type is undefined. The last test refuses fractions: with 4 nodes, 1.5 casts to 1 and
    // differs, 4 is already out of range, and 3 passes.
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

} // namespace

QString gltfNodeGraphProblem(const QJsonObject& root) {
    NodeGraph graph;
    QHash<QString, qsizetype> ids;
    std::vector<QJsonArray> childLists;
    const QJsonValue nodes = root.value(QLatin1String("nodes"));
    if (nodes.isArray()) {
        const QJsonArray list = nodes.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            graph.names.push_back(QString::number(i));
            // An entry that is no object, or has no children array, adds an empty list. The node
            // still takes its place, so the indices after it stay right.
            childLists.push_back(list.at(i).toObject().value(QLatin1String("children")).toArray());
        }
    } else if (nodes.isObject()) {
        const QJsonObject byId = nodes.toObject();
        for (auto it = byId.begin(); it != byId.end(); ++it) {
            // The id gets the position that the next push_back fills, so this must come before the
            // name is added.
            ids.insert(it.key(), qsizetype(graph.names.size()));
            graph.names.push_back(QStringLiteral("\"%1\"").arg(it.key()));
            childLists.push_back(it.value().toObject().value(QLatin1String("children")).toArray());
        }
    }
    const qsizetype count = qsizetype(graph.names.size());

    // A parent of -1 marks a root, and it is also what ends the upward walks below.
    std::vector<qsizetype> parent(count, -1);
    for (qsizetype node = 0; node < count; ++node)
        for (const QJsonValue& entry : childLists[node]) {
            const qsizetype child = nodeIndex(entry, graph, ids);
            if (child < 0)
                return QStringLiteral("node %1 names the child %2, which is not one of its %3 nodes")
                    .arg(graph.names[node], describe(entry))
                    .arg(count);
            // A child listed twice by the same node is caught here too, with that node named as
            // both parents.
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
        // If node 0 lists 1 and node 1 lists 0, the walk from 0 marks 0 and 1, comes back to 0 and
        // finds it OnWalk: a cycle. Reaching a root (-1) or a Done node ends the walk without one.
        while (node >= 0 && marks[node] == Mark::Unvisited) {
            marks[node] = Mark::OnWalk;
            node = parent[node];
        }
        if (node >= 0 && marks[node] == Mark::OnWalk)
            return QStringLiteral("node %1 is its own ancestor: the node graph has a cycle")
                .arg(graph.names[node]);
        // Closing the walk keeps a later one from taking these nodes for its own. It also means
        // each node is climbed through once, however deep the graph.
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

namespace {

QString jsonProblem(QByteArrayView json) {
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray());
    if (!document.isObject())
        return {};
    return gltfNodeGraphProblem(document.object());
}

} // namespace

QString gltfNodeGraphProblem(QByteArrayView contents) {
    if (!isGlb(contents))
        return jsonProblem(contents);
    const GlbChunks chunks = readGlbChunks(contents);
    // A chunk error is itself the answer, and the JSON is not looked at then.
    if (!chunks.error.isEmpty())
        return chunks.error;
    return jsonProblem(chunks.json);
}

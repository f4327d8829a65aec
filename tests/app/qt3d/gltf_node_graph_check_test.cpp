// The node-graph check that stands between a glTF/GLB file and Qt 3D's reader.
#include "glb_test_bytes.h"
#include "gltf_node_graph_check.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

using glb_testing::u32;

// A GLB file around `json`, with a declared total length and JSON chunk length
// that may differ from the real ones.
QByteArray glb(const QByteArray& json, qint64 declaredTotal = -1, qint64 declaredJson = -1,
               const QByteArray& chunkType = "JSON") {
    // A negative argument means the true length: 12 bytes of file header, 8 of chunk header and
    // the JSON. The parameters are 64 bits wide so that -1 stays distinct from large 32-bit values
    // such as 0xFFFFFFF0.
    const quint32 total = declaredTotal >= 0 ? quint32(declaredTotal) : quint32(12 + 8 + json.size());
    const quint32 jsonLength = declaredJson >= 0 ? quint32(declaredJson) : quint32(json.size());
    // The JSON goes in unpadded and the type as given, so a case controls every byte of the file.
    return "glTF" + u32(2) + u32(total) + u32(jsonLength) + chunkType + json;
}

// One input, plain JSON or GLB, with the verdict expected for it.
struct GraphCase {
    const char* name;
    QByteArray file;
    const char* problem; // a part of the reason; nullptr: the file passes
};

class GltfNodeGraphCheck : public testing::TestWithParam<GraphCase> {};

// Node 0 has the children 1 and 2, and node 2 has the child 3, so no node has two parents. The GLB
// cases wrap this same sound tree, which leaves the container as the one thing that can be wrong.
const QByteArray kTree = R"({"scenes":[{"nodes":[0]}],"nodes":[{"children":[1,2]},{},{"children":[3]},{}]})";

} // namespace

TEST_P(GltfNodeGraphCheck, RefusesWhatQt3DsReaderCannotSurviveAndPassesTheRest) {
    const GraphCase& c = GetParam();
    // The check takes the raw bytes of either format and answers with a reason, or with an empty
    // string when the file passes.
    const QString problem = gltfNodeGraphProblem(c.file);
    if (!c.problem)
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    else
        EXPECT_TRUE(problem.contains(QLatin1String(c.problem)))
            << "reason: \"" << problem.toStdString() << '"';
}

// Both rules on parents are needed. In LongCycle (0, 1, 2, 3 and back to 0) each node has exactly
// one parent, so counting parents finds nothing and the cycle itself must be detected. In
// CycleBelowARoot node 1 is reached from 0 and from 3 and is reported as a shared child;
// SharedChild is refused for that without any cycle. GlbJsonChunkPastTheEnd declares 0xFFFFFFF0
// bytes: added to the 20 bytes before the JSON, that wraps to 4 in 32 bits and would look valid.
// GlbChunkHeaderCutOff has 16 bytes, so only 4 of the 8 for a chunk header. The version 1 files
// have a 20-byte header and no chunks.
INSTANTIATE_TEST_SUITE_P(
    Cases, GltfNodeGraphCheck,
    testing::Values(
        GraphCase{"Tree", kTree, nullptr}, GraphCase{"NoNodes", R"({"asset":{"version":"2.0"}})", nullptr},
        // Not JSON, or not an object: Qt 3D's reader refuses those safely itself.
        GraphCase{"NotJson", "{ this is not a model", nullptr}, GraphCase{"JsonArray", "[1, 2]", nullptr},
        GraphCase{"TwoNodeCycle", R"({"nodes":[{"children":[1]},{"children":[0]}]})", "cycle"},
        GraphCase{"OwnChild", R"({"nodes":[{"children":[0]}]})", "cycle"},
        GraphCase{
            "CycleBelowARoot",
            R"({"scenes":[{"nodes":[0]}],"nodes":[{"children":[1]},{"children":[2]},{"children":[3]},{"children":[1]}]})",
            "node 1 is a child of both node 0 and node 3"},
        GraphCase{"LongCycle",
                  R"({"nodes":[{"children":[1]},{"children":[2]},{"children":[3]},{"children":[0]}]})",
                  "cycle"},
        GraphCase{"ChildPastTheEnd", R"({"nodes":[{"children":[1]},{"children":[2]}]})",
                  "names the child 2, which is not one of its 2 nodes"},
        GraphCase{"NegativeChild", R"({"nodes":[{"children":[-1]}]})", "child -1"},
        GraphCase{"FractionalChild", R"({"nodes":[{"children":[0.5]},{}]})", "child 0.5"},
        GraphCase{"ChildNotANumber", R"({"nodes":[{"children":[null]},{}]})", "non-index"},
        GraphCase{"SharedChild", R"({"nodes":[{"children":[2]},{"children":[2]},{}]})",
                  "node 2 is a child of both node 0 and node 1"},
        GraphCase{"SceneRootPastTheEnd", R"({"scenes":[{"nodes":[0,4]}],"nodes":[{}]})",
                  "scene names the node 4"},
        // glTF 1.0 names its nodes by id.
        GraphCase{"Version1Tree",
                  R"({"nodes":{"a":{"children":["b"]},"b":{}},"scenes":{"s":{"nodes":["a"]}}})", nullptr},
        GraphCase{"Version1Cycle", R"({"nodes":{"a":{"children":["b"]},"b":{"children":["a"]}}})", "cycle"},
        GraphCase{"Version1UnknownChild", R"({"nodes":{"a":{"children":["c"]}}})", "child \"c\""},
        // GLB: the JSON chunk is read, every length checked against the file.
        GraphCase{"GlbTree", glb(kTree), nullptr},
        GraphCase{"GlbCycle", glb(R"({"nodes":[{"children":[1]},{"children":[0]}]} )"), "cycle"},
        GraphCase{"GlbHeaderCutOff", QByteArray("glTF") + u32(2), "cut off"},
        GraphCase{"GlbLongerThanTheFile", glb(kTree, 4000), "length of 4000 bytes, but the file has"},
        GraphCase{"GlbJsonChunkPastTheEnd", glb(kTree, -1, 0xFFFFFFF0), "past the end"},
        GraphCase{"GlbChunkHeaderCutOff", "glTF" + u32(2) + u32(16) + u32(0),
                  "chunk header at byte 12 is cut off"},
        GraphCase{"GlbFirstChunkNotJson", glb(kTree, -1, -1, QByteArray("BIN\0", 4)), "not the JSON chunk"},
        GraphCase{"GlbWithoutChunks", "glTF" + u32(2) + u32(12), "no JSON chunk"},
        GraphCase{"GlbVersion1",
                  "glTF" + u32(1) + u32(quint32(20 + kTree.size())) + u32(quint32(kTree.size())) + u32(0) +
                      kTree,
                  nullptr},
        GraphCase{"GlbVersion1ContentPastTheEnd", "glTF" + u32(1) + u32(24) + u32(1000) + u32(0) + "{}  ",
                  "past the end"}),
    [](const auto& info) { return std::string(info.param.name); });

// The glTF/GLB node-graph check reads files the user picks; any bytes must
// give an answer, never a crash or a read past the input.
#include "gltf_node_graph_check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gltfNodeGraphProblem(QByteArrayView(data, qsizetype(size)));
    return 0;
}

/*
 * Composes each node's world matrix as its parent's times its own, in one pass that needs parents
 * stored before children.
 */
#include "model_import/imported_scene.h"

namespace all {

std::vector<glm::mat4> ImportedScene::worldTransforms() const {
    std::vector<glm::mat4> world(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const ImportedNode& node = nodes[i];
        world[i] = node.parent >= 0 ? world[std::size_t(node.parent)] * node.local : node.local;
    }
    return world;
}

} // namespace all

#pragma once

// Small glTF models written by the tests themselves.

#include <QString>
#include <QVector3D>
#include <vector>

namespace qt3d_testing {

struct GltfNode {
    QString name;
    QVector3D translation;
    float scale = 1.0f;
};

// Writes `path`: one square of side 2 in the XY plane facing -Z, with a plain
// material of its own, placed once per node (translated and uniformly scaled).
void writeSquaresGltf(const QString& path, const std::vector<GltfNode>& nodes);

} // namespace qt3d_testing

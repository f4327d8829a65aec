#pragma once

// Small models written by the tests themselves.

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

// The same squares as a Wavefront OBJ file, one object per node. Qt 3D picks
// on what its assimp importer loads (OBJ, FBX), not on what its own glTF
// reader loads.
void writeSquaresObj(const QString& path, const std::vector<GltfNode>& nodes);

} // namespace qt3d_testing

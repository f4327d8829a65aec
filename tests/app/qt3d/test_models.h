#pragma once

// Small models written by the tests themselves.

#include <QColor>
#include <QSize>
#include <QString>
#include <QVector3D>
#include <vector>

namespace qt3d_testing {

struct GltfNode {
    QString name;
    QVector3D translation;
    float scale = 1.0f;
    // Indices of child nodes, written as they stand (even when they make no tree).
    std::vector<int> children = {};
};

struct GltfOptions {
    // The buffer as a base64 data URI inside the file instead of a file beside it.
    bool dataUri = false;
    // Texture coordinates and a base colour texture of one colour: a small
    // image beside the file, or inside it for a GLB.
    bool textured = false;
    // One GLB file (JSON chunk, then the buffer as BIN chunk) instead of .gltf + .bin.
    bool binary = false;
    // The colour of that texture.
    QColor textureColor = QColor(40, 200, 60);
    // Its size, and how many maps of the material (base colour, emissive,
    // occlusion, metallic-roughness, in that order) each get a copy of it in
    // an image file of their own (not for a GLB): large ones make a model
    // slow to read.
    QSize textureSize = QSize(4, 4);
    int textureMaps = 1;
};

// Writes `path`: one square of side 2 in the XY plane facing -Z, with a plain
// material of its own, placed once per node (translated and uniformly scaled).
// The scene's roots are the nodes that are nobody's child.
void writeSquaresGltf(const QString& path, const std::vector<GltfNode>& nodes, GltfOptions options = {});

// The same squares as a Wavefront OBJ file, one object per node. Qt 3D picks
// on what its assimp importer loads (OBJ, FBX), not on what its own glTF
// reader loads.
void writeSquaresObj(const QString& path, const std::vector<GltfNode>& nodes);

} // namespace qt3d_testing

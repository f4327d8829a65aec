// The benchmark scene: many small separate objects (cubes, spheres and
// terrain tiles) on a grid, so that drawing it costs draw calls rather than
// triangles. Both viewers open the same geometry, as OBJ (one group per
// object) and as glTF (one node per object).
#pragma once

#include "output.h"
#include "showroom.h"

#include <string>
#include <vector>

namespace assetgen {

constexpr int kBenchObjectCount = 10000;
// The large single mesh: 1000 × 500 grid cells of two triangles each.
constexpr int kBenchMeshColumns = 1000;
constexpr int kBenchMeshRows = 500;
constexpr int kBenchMeshTriangles = 2 * kBenchMeshColumns * kBenchMeshRows;

// The objects, placed and sized by a fixed-seed generator: the same list on
// every run and every machine.
std::vector<SceneNode> buildBenchScene(int objectCount = kBenchObjectCount);
std::vector<LoaderMaterial> benchSceneMaterials();

// One rolling ground of a million triangles, for the cost of one large mesh
// (parsing, upload, shading) rather than of many draw calls.
Mesh buildBenchMesh();

// One "g" group per object, positions, texture coordinates and normals.
std::string benchSceneObj(const std::vector<SceneNode>& nodes);

// Writes bench_scene.obj, bench_scene.gltf, bench_scene.bin and bench_mesh.obj.
bool writeBenchScene(const Output& out);

} // namespace assetgen

// Triangle meshes with smooth normals, texture coordinates and vertex
// colours, and the primitives the showroom is built from.
#pragma once

#include "vec3.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct Mesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<std::array<float, 2>> uvs;
    std::vector<std::array<float, 4>> colors;
    std::vector<uint32_t> indices;

    uint32_t addVertex(Vec3 p, Vec3 n, float u, float v);
    void addTriangle(uint32_t a, uint32_t b, uint32_t c);
    void append(const Mesh& other);
    void transform(const std::function<Vec3(Vec3)>& point, const std::function<Vec3(Vec3)>& direction);
    void setColor(std::array<float, 4> rgba);
    void flipWinding();
    // Area-weighted normals from the triangles (for meshes built on a shared grid).
    void computeSmoothNormals();
    bool empty() const { return indices.empty(); }
};

// A grid of rows x columns vertices from a surface function (u, v in [0, 1]),
// optionally closed in u (the last column joins the first). Triangles face the
// side given by du x dv.
Mesh gridSurface(int columns, int rows, bool wrapU, const std::function<Vec3(float, float)>& surface);

Mesh box(Vec3 min, Vec3 max);
Mesh ellipsoid(Vec3 centre, Vec3 radii, int slices = 24, int stacks = 16);
// A shape revolved about the z axis: profile points (radius, z), in order.
Mesh revolve(const std::vector<std::array<float, 2>>& profile, int segments, float uScale = 1.0f);
Mesh torus(float majorRadius, float minorRadius, int segments = 48, int sides = 16);
Mesh disc(float radius, int segments);

// Keeps only the triangles for which keep(centroid, normal) is true.
Mesh filterTriangles(const Mesh& mesh, const std::function<bool(Vec3, Vec3)>& keep);

} // namespace assetgen

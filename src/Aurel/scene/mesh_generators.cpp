/*
 * Builds indexed triangle meshes for a sphere and a flat grid, row by row, with the transform
 * baked into positions and normals. Both shapes wind their triangles counterclockwise seen from
 * the side the untransformed normals point to; a mirroring transform turns that round, as the
 * indices do not depend on it.
 */
#include "Aurel/scene/mesh_generators.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

namespace Aurel {

namespace {

// Keeps normals perpendicular to the surface under uneven scaling: a scale of (2, 1, 1) scales
// normals by (0.5, 1, 1). The upper 3 × 3 must be invertible.
glm::mat3 normalMatrix(const glm::mat4& transform) {
    return glm::transpose(glm::inverse(glm::mat3(transform)));
}

} // namespace

MeshData generateSphere(uint32_t rings, uint32_t slices, float radius, const glm::mat4& transform) {
    MeshData mesh;
    if (rings < 2 || slices < 1)
        return mesh;
    const glm::mat3 normals = normalMatrix(transform);
    const float pi = glm::pi<float>();

    mesh.vertices.reserve(size_t(rings + 1) * (slices + 1));
    for (uint32_t j = 0; j <= rings; ++j) {
        // Runs from +pi/2 at row 0 to -pi/2 at the last row, so the first row lies at +radius on
        // y.
        const float phi = pi / 2.0f - float(j) * pi / float(rings);
        // The extra column repeats the positions of column 0 with u = 1 instead of 0, so the
        // texture does not run backwards across the seam.
        for (uint32_t k = 0; k <= slices; ++k) {
            const float theta = float(k) * 2.0f * pi / float(slices);
            const glm::vec3 d(std::cos(phi) * std::cos(theta), std::sin(phi),
                              std::cos(phi) * std::sin(theta));
            mesh.vertices.push_back(Vertex{
                .position = glm::vec3(transform * glm::vec4(radius * d, 1.0f)),
                .normal = normals * d,
                .texCoord = {float(k) / float(slices), 1.0f - float(j) / float(rings)},
            });
        }
    }

    const uint32_t w = slices + 1;
    auto& indices = mesh.indices;
    // Two caps of `slices` triangles and rings - 2 bands of twice as many: 4 rings and 8 slices
    // give 8 + 8 + 32 = 48 triangles, or 144 indices.
    indices.reserve(size_t(6) * slices * (rings - 1));
    for (uint32_t k = 0; k < slices; ++k)
        indices.insert(indices.end(), {w + k, 0, w + k + 1});
    // Joins row j to row j + 1 between the caps; 4 rings give j = 1 and 2, and 2 rings give no
    // band at all.
    for (uint32_t j = 1; j + 2 <= rings; ++j)
        for (uint32_t k = 0; k < slices; ++k) {
            const uint32_t e = w * j + k, f = w * (j + 1) + k;
            indices.insert(indices.end(), {e, e + 1, f, f, e + 1, f + 1});
        }
    for (uint32_t k = 0; k < slices; ++k) {
        // With 4 rings and 8 slices, w is 9 and the last row starts at 36, so the first triangle
        // is {28, 36, 27}.
        const uint32_t b = w * (rings - 1) + k, p = w * rings;
        indices.insert(indices.end(), {b + 1, p, b});
    }
    return mesh;
}

MeshData generatePlane(float width, float depth, glm::uvec2 resolution, const glm::mat4& transform) {
    MeshData mesh;
    const uint32_t columns = resolution.x, rows = resolution.y;
    if (columns < 2 || rows < 2)
        return mesh;
    const glm::vec3 normal = normalMatrix(transform) * glm::vec3(0.0f, 1.0f, 0.0f);

    mesh.vertices.reserve(size_t(columns) * rows);
    for (uint32_t i = 0; i < rows; ++i)
        for (uint32_t j = 0; j < columns; ++j) {
            // The resolution counts vertices, not cells: 3 columns over a width of 2 lie at x =
            // -1, 0 and 1.
            const glm::vec3 point(float(j) * width / float(columns - 1) - width / 2.0f, 0.0f,
                                  float(i) * depth / float(rows - 1) - depth / 2.0f);
            mesh.vertices.push_back(Vertex{
                .position = glm::vec3(transform * glm::vec4(point, 1.0f)),
                .normal = normal,
                .texCoord = {float(j) / float(columns - 1), float(i) / float(rows - 1)},
            });
        }

    mesh.indices.reserve(size_t(6) * (columns - 1) * (rows - 1));
    for (uint32_t i = 0; i + 1 < rows; ++i)
        for (uint32_t j = 0; j + 1 < columns; ++j) {
            // With 3 columns, the first cell gives the triangles {0, 3, 1} and {3, 4, 1}.
            const uint32_t a = i * columns + j;
            mesh.indices.insert(mesh.indices.end(),
                                {a, a + columns, a + 1, a + columns, a + columns + 1, a + 1});
        }
    return mesh;
}

} // namespace Aurel

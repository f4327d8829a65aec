/*
 * Fills in the normals and tangents a primitive came without, and leaves arrays that are already
 * there alone. Both are built the same way: each triangle adds its direction to a sum at its three
 * vertices, and the sums are then brought to unit length. Indices are used without a bounds check,
 * so the scene must have been validated first.
 */
#include "model_import/mesh_completion.h"

#include <cmath>
#include <glm/geometric.hpp>

namespace all {

namespace {

// A NaN length fails the comparison and an infinite one the isfinite test, so both give
// `fallback`, as a zero vector does.
glm::vec3 normalisedOr(glm::vec3 v, glm::vec3 fallback) {
    const float length = glm::length(v);
    return length > 1e-20f && std::isfinite(length) ? v / length : fallback;
}

} // namespace

void addMissingNormals(ImportedPrimitive& primitive) {
    if (!primitive.normals.empty() || primitive.positions.empty())
        return;
    std::vector<glm::vec3> sums(primitive.positions.size(), glm::vec3(0.0f));
    const auto& p = primitive.positions;
    for (std::size_t i = 0; i + 2 < primitive.indices.size(); i += 3) {
        const std::uint32_t a = primitive.indices[i], b = primitive.indices[i + 1],
                            c = primitive.indices[i + 2];
        // The cross product's length is twice the area: larger faces weigh more.
        const glm::vec3 n = glm::cross(p[b] - p[a], p[c] - p[a]);
        sums[a] += n;
        sums[b] += n;
        sums[c] += n;
    }
    primitive.normals.resize(sums.size());
    for (std::size_t i = 0; i < sums.size(); ++i)
        primitive.normals[i] = normalisedOr(sums[i], glm::vec3(0.0f, 0.0f, 1.0f));
}

void addMissingTangents(ImportedPrimitive& primitive, int texCoord) {
    const auto& uv = primitive.texCoords[std::size_t(texCoord)];
    if (!primitive.tangents.empty() || primitive.normals.empty() || uv.empty())
        return;
    const auto& p = primitive.positions;
    std::vector<glm::vec3> tangents(p.size(), glm::vec3(0.0f));
    std::vector<glm::vec3> bitangents(p.size(), glm::vec3(0.0f));
    for (std::size_t i = 0; i + 2 < primitive.indices.size(); i += 3) {
        const std::uint32_t a = primitive.indices[i], b = primitive.indices[i + 1],
                            c = primitive.indices[i + 2];
        const glm::vec3 e1 = p[b] - p[a], e2 = p[c] - p[a];
        const glm::vec2 d1 = uv[b] - uv[a], d2 = uv[c] - uv[a];
        const float det = d1.x * d2.y - d2.x * d1.y;
        // `det` is twice the triangle's signed area in texture space. Near zero the coordinates
        // give no direction, so the triangle adds nothing.
        if (std::abs(det) < 1e-20f || !std::isfinite(det))
            continue;
        // Solves e1 = d1.x*t + d1.y*bt and e2 = d2.x*t + d2.y*bt. With d1 = (0.5, 0) and d2 = (0,
        // 0.5), det is 0.25, r is 4, t = 2*e1 and bt = 2*e2.
        const float r = 1.0f / det;
        const glm::vec3 t = (e1 * d2.y - e2 * d1.y) * r;
        const glm::vec3 bt = (e2 * d1.x - e1 * d2.x) * r;
        for (std::uint32_t v : {a, b, c}) {
            tangents[v] += t;
            bitangents[v] += bt;
        }
    }
    primitive.tangents.resize(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        const glm::vec3 n = primitive.normals[i];
        // Gram-Schmidt against the normal; any perpendicular will do where the
        // coordinates gave no direction.
        const glm::vec3 fallback =
            normalisedOr(glm::cross(n, std::abs(n.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0)),
                         glm::vec3(1, 0, 0));
        const glm::vec3 t = normalisedOr(tangents[i] - n * glm::dot(n, tangents[i]), fallback);
        // -1 marks mirrored coordinates: with e1 = x, e2 = y, n = z, d1 = (-1, 0) and d2 = (0, 1),
        // t is -x and bt is y, while cross(n, t) is -y.
        const float w = glm::dot(glm::cross(n, t), bitangents[i]) < 0.0f ? -1.0f : 1.0f;
        primitive.tangents[i] = glm::vec4(t, w);
    }
}

void completeScene(ImportedScene& scene) {
    for (ImportedMesh& mesh : scene.meshes)
        for (ImportedPrimitive& primitive : mesh.primitives) {
            // Normals go first: addMissingTangents returns at once when there are none.
            addMissingNormals(primitive);
            const bool inRange =
                primitive.material >= 0 && std::size_t(primitive.material) < scene.materials.size();
            if (inRange) {
                const ImportedTexture& normal =
                    scene.materials[std::size_t(primitive.material)].normalTexture;
                if (normal.present())
                    addMissingTangents(primitive, normal.texCoord);
            }
        }
}

} // namespace all

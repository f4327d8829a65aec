/*
 * Builds and edits indexed triangle meshes. Positions, normals, uvs and colours are parallel
 * arrays that must keep equal length, and each run of three indices is one triangle,
 * counter-clockwise seen from its front. The shape builders add vertices row by row and then join
 * neighbouring rows by index arithmetic, so their vertex order and their triangle loops have to
 * change together. Vertices are duplicated wherever a normal or texture coordinate has to differ
 * at the same point.
 */
#include "mesh.h"

#include <cmath>
#include <numbers>

namespace assetgen {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
}

// Extends the four arrays together, with white as the starting colour, and returns the index to
// use in addTriangle().
uint32_t Mesh::addVertex(Vec3 p, Vec3 n, float u, float v) {
    positions.push_back(p);
    normals.push_back(n);
    uvs.push_back({u, v});
    colors.push_back({1, 1, 1, 1});
    return static_cast<uint32_t>(positions.size() - 1);
}

void Mesh::addTriangle(uint32_t a, uint32_t b, uint32_t c) {
    indices.insert(indices.end(), {a, b, c});
}

void Mesh::append(const Mesh& other) {
    // Taken before the insertion, since the other mesh's indices count from its own first vertex:
    // appended to 10 vertices, its index 2 becomes 12. A mesh must not be appended to itself,
    // because a vector cannot insert its own range.
    uint32_t base = static_cast<uint32_t>(positions.size());
    positions.insert(positions.end(), other.positions.begin(), other.positions.end());
    normals.insert(normals.end(), other.normals.begin(), other.normals.end());
    uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
    colors.insert(colors.end(), other.colors.begin(), other.colors.end());
    for (uint32_t i : other.indices)
        indices.push_back(base + i);
}

// Points and normals get separate functions because a translation must not reach the normals;
// these are brought back to unit length afterwards. Indices stay as they are, so a mirroring
// function leaves the triangles wound the other way.
void Mesh::transform(const std::function<Vec3(Vec3)>& point, const std::function<Vec3(Vec3)>& direction) {
    for (auto& p : positions)
        p = point(p);
    for (auto& n : normals)
        n = normalize(direction(n));
}

void Mesh::setColor(std::array<float, 4> rgba) {
    for (auto& c : colors)
        c = rgba;
}

// Turns the surface inside out: (0, 1, 2) becomes (0, 2, 1), and the normals are negated so that
// they still agree with the winding.
void Mesh::flipWinding() {
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        std::swap(indices[i + 1], indices[i + 2]);
    for (auto& n : normals)
        n = -n;
}

void Mesh::computeSmoothNormals() {
    std::vector<Vec3> acc(positions.size());
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        Vec3 a = positions[indices[i]], b = positions[indices[i + 1]], c = positions[indices[i + 2]];
        // Left unnormalised on purpose: its length is twice the triangle's area, so large
        // triangles count for more in the sum.
        Vec3 n = cross(b - a, c - a);
        for (int k = 0; k < 3; ++k)
            acc[indices[i + k]] = acc[indices[i + k]] + n;
    }
    for (size_t i = 0; i < normals.size(); ++i)
        if (length(acc[i]) > 1e-12f)
            normals[i] = normalize(acc[i]);
}

// Samples surface(u, v) on a grid; the front faces the direction of the u step crossed with the v
// step. Needs at least two rows, and two columns unless wrapU is set, because of the divisions
// below.
Mesh gridSurface(int columns, int rows, bool wrapU, const std::function<Vec3(float, float)>& surface) {
    Mesh m;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            // With 4 columns, u is 0, 1/3, 2/3, 1 when open, but 0, 0.25, 0.5, 0.75 when wrapped:
            // there the column at u = 1 would repeat the first one.
            float u = float(i) / float(wrapU ? columns : columns - 1);
            float v = float(j) / float(rows - 1);
            m.addVertex(surface(u, v), {0, 1, 0}, u, v);
        }
    int cellsU = wrapU ? columns : columns - 1;
    for (int j = 0; j + 1 < rows; ++j)
        for (int i = 0; i < cellsU; ++i) {
            // The modulo joins the last column to the first when wrapping; in an open grid i + 1
            // never reaches columns, so it has no effect.
            uint32_t a = uint32_t(j * columns + i), b = uint32_t(j * columns + (i + 1) % columns);
            uint32_t c = uint32_t((j + 1) * columns + i), d = uint32_t((j + 1) * columns + (i + 1) % columns);
            m.addTriangle(a, b, d);
            m.addTriangle(a, d, c);
        }
    m.computeSmoothNormals();
    return m;
}

// Each face has four vertices of its own, 24 in total, so normals stay flat and edges sharp. mn
// must not exceed mx on any axis, or faces can turn inward.
Mesh box(Vec3 mn, Vec3 mx) {
    Mesh m;
    const Vec3 c[8] = {{mn.x, mn.y, mn.z}, {mx.x, mn.y, mn.z}, {mx.x, mx.y, mn.z}, {mn.x, mx.y, mn.z},
                       {mn.x, mn.y, mx.z}, {mx.x, mn.y, mx.z}, {mx.x, mx.y, mx.z}, {mn.x, mx.y, mx.z}};
    // Faces as corner indices, counter-clockwise seen from outside, with their normal.
    const int faces[6][4] = {{1, 2, 6, 5}, {4, 7, 3, 0}, {3, 7, 6, 2},
                             {0, 1, 5, 4}, {5, 6, 7, 4}, {0, 3, 2, 1}};
    // Listed in the same order as the faces above; the two tables are read with the same index.
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        uint32_t a = m.addVertex(c[faces[f][0]], normals[f], 0, 1);
        uint32_t b = m.addVertex(c[faces[f][1]], normals[f], 0, 0);
        uint32_t d = m.addVertex(c[faces[f][2]], normals[f], 1, 0);
        uint32_t e = m.addVertex(c[faces[f][3]], normals[f], 1, 1);
        m.addTriangle(a, b, d);
        m.addTriangle(a, d, e);
    }
    return m;
}

Mesh ellipsoid(Vec3 centre, Vec3 radii, int slices, int stacks) {
    Mesh m;
    // Both loops include their end value. The extra column repeats the first one's positions with
    // u = 1, so a texture does not run backwards across the seam.
    for (int j = 0; j <= stacks; ++j) {
        float phi = kPi * float(j) / float(stacks); // from +y down to -y
        for (int i = 0; i <= slices; ++i) {
            float theta = 2 * kPi * float(i) / float(slices);
            // The minus sign on z makes the winding used below face outward.
            Vec3 unit{std::sin(phi) * std::cos(theta), std::cos(phi), -std::sin(phi) * std::sin(theta)};
            Vec3 p = centre + mul(unit, radii);
            // Dividing by the radii gives the true normal of a stretched sphere; the plain unit
            // vector would be right only for equal radii. No radius may be zero.
            Vec3 n = normalize(Vec3{unit.x / radii.x, unit.y / radii.y, unit.z / radii.z});
            m.addVertex(p, n, float(i) / float(slices), float(j) / float(stacks));
        }
    }
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            uint32_t a = uint32_t(j * (slices + 1) + i), b = a + 1;
            uint32_t c = a + uint32_t(slices + 1), d = c + 1;
            // At the poles one edge of the cell shrinks to a point, so just one triangle is added
            // there. With 8 slices and 4 stacks this gives 48 triangles instead of 64.
            if (j > 0)
                m.addTriangle(a, c, b);
            if (j + 1 < stacks)
                m.addTriangle(b, c, d);
        }
    return m;
}

// Turns a profile of (radius, z) points around the z axis. The profile's direction decides which
// side is the front: going up in z faces away from the axis, going down faces towards it. Needs at
// least two points.
Mesh revolve(const std::vector<std::array<float, 2>>& profile, int segments, float uScale) {
    Mesh m;
    const int n = int(profile.size());
    // Profile tangents give smooth normals along the profile; corners stay soft.
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * float(i) / float(segments);
        float ca = std::cos(a), sa = std::sin(a);
        for (int k = 0; k < n; ++k) {
            // The ends have one neighbour, so they use themselves as the other. For the profile
            // (1, 0), (1, 1), (0, 1) the middle tangent is (-1, 1), which gives a normal leaning
            // equally outward and up.
            auto prev = profile[std::max(k - 1, 0)], next = profile[std::min(k + 1, n - 1)];
            float tr = next[0] - prev[0], tz = next[1] - prev[1];
            // Normal of the profile curve (radius, z) rotated a quarter turn.
            float nr = tz, nz = -tr;
            float len = std::sqrt(nr * nr + nz * nz);
            if (len > 0)
                nr /= len, nz /= len;
            Vec3 p{profile[k][0] * ca, profile[k][0] * sa, profile[k][1]};
            Vec3 normal{nr * ca, nr * sa, nz};
            m.addVertex(p, normal, float(i) / float(segments) * uScale, float(k) / float(n - 1));
        }
    }
    for (int i = 0; i < segments; ++i)
        for (int k = 0; k + 1 < n; ++k) {
            uint32_t a = uint32_t(i * n + k), b = uint32_t((i + 1) * n + k);
            m.addTriangle(a, b, b + 1);
            m.addTriangle(a, b + 1, a + 1);
        }
    return m;
}

Mesh torus(float majorRadius, float minorRadius, int segments, int sides) {
    std::vector<std::array<float, 2>> profile;
    // The last point repeats the first to close the tube.
    for (int k = 0; k <= sides; ++k) {
        float a = 2 * kPi * float(k) / float(sides);
        profile.push_back({majorRadius + minorRadius * std::cos(a), minorRadius * std::sin(a)});
    }
    Mesh m = revolve(profile, segments);
    // revolve() derives normals from the profile direction; a circle's exact normals are nicer.
    for (size_t i = 0; i < m.positions.size(); ++i) {
        Vec3 p = m.positions[i];
        float r = std::sqrt(p.x * p.x + p.y * p.y);
        // The nearest point on the tube's centre circle. With radii 3 and 1, the vertex (4, 0, 0)
        // has it at (3, 0, 0) and so the normal (1, 0, 0). majorRadius must exceed minorRadius,
        // which keeps r above zero.
        Vec3 ring{p.x / r * majorRadius, p.y / r * majorRadius, 0};
        m.normals[i] = normalize(p - ring);
    }
    return m;
}

Mesh disc(float radius, int segments) {
    Mesh m;
    // The centre is vertex 0 and the rim starts at 1, which the fan below relies on. The rim's
    // last vertex repeats its first, so with 8 segments the final triangle is (0, 8, 9).
    uint32_t centre = m.addVertex({0, 0, 0}, {0, 0, 1}, 0.5f, 0.5f);
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * float(i) / float(segments);
        m.addVertex({radius * std::cos(a), radius * std::sin(a), 0}, {0, 0, 1}, 0.5f + 0.5f * std::cos(a),
                    0.5f - 0.5f * std::sin(a));
    }
    for (int i = 0; i < segments; ++i)
        m.addTriangle(centre, uint32_t(1 + i), uint32_t(2 + i));
    return m;
}

// Copies the triangles for which keep(centroid, normal) holds, along with the vertices they use.
// The normal passed is the average of the vertex normals, so it does not depend on the winding.
Mesh filterTriangles(const Mesh& mesh, const std::function<bool(Vec3, Vec3)>& keep) {
    Mesh out;
    // New index of each source vertex, or -1 while not copied. Shared vertices therefore stay
    // shared: keeping only (0, 2, 3) maps them to 0, 1 and 2.
    std::vector<int64_t> remap(mesh.positions.size(), -1);
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        Vec3 a = mesh.positions[mesh.indices[i]], b = mesh.positions[mesh.indices[i + 1]],
             c = mesh.positions[mesh.indices[i + 2]];
        Vec3 centroid = (a + b + c) * (1.0f / 3.0f);
        Vec3 n = normalize(mesh.normals[mesh.indices[i]] + mesh.normals[mesh.indices[i + 1]] +
                           mesh.normals[mesh.indices[i + 2]]);
        if (!keep(centroid, n))
            continue;
        for (int k = 0; k < 3; ++k) {
            uint32_t src = mesh.indices[i + k];
            if (remap[src] < 0) {
                remap[src] =
                    out.addVertex(mesh.positions[src], mesh.normals[src], mesh.uvs[src][0], mesh.uvs[src][1]);
                // addVertex() has just set white, so the source colour must be restored.
                out.colors.back() = mesh.colors[src];
            }
            out.indices.push_back(static_cast<uint32_t>(remap[src]));
        }
    }
    return out;
}

} // namespace assetgen

/*
 * Builds a square hill landscape from noise and writes it as a texture and an OBJ mesh. height()
 * is the single source for both: the mesh samples it at grid points, the texture at pixel centres,
 * and normalAt() takes its slopes, so colours chosen by steepness and altitude line up with the
 * geometry.
 */
#include "terrain.h"

#include "image.h"
#include "noise.h"
#include "vec3.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace assetgen {

namespace {

constexpr float kSize = 48.0f; // metres along x and z, centred on the origin

float smoothstep(float a, float b, float x) {
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Rolling hills rising to mountains at the rim, with a gentle valley in the
// middle where the camera looks first.
float height(float x, float z) {
    // Reaches 1 at the middle of each edge, 24 m out, and about 1.41 in the corners, where
    // smoothstep() holds the rim at full strength.
    float r = std::sqrt(x * x + z * z) / (kSize * 0.5f);
    float hills = fbm(x * 0.09f + 5.0f, z * 0.09f - 3.0f, 6, 101) - 0.45f;
    // Folding the noise around 0.5 turns its crossings into sharp crests of height 1. A full crest
    // adds 2 + 9 = 11 m at the rim, and nothing within 8.4 m of the centre.
    float ridges = 1.0f - std::abs(fbm(x * 0.05f - 11.0f, z * 0.05f + 7.0f, 5, 202) * 2 - 1);
    float rim = smoothstep(0.35f, 1.0f, r);
    return hills * 3.0f + rim * (2.0f + ridges * ridges * 9.0f) - 0.5f;
}

// Central differences over one grid cell to each side, about 0.21 m. height() is defined beyond
// the border, so edge vertices need no special case.
Vec3 normalAt(float x, float z) {
    const float e = kSize / float(kTerrainCells);
    float dx = height(x + e, z) - height(x - e, z);
    float dz = height(x, z + e) - height(x, z - e);
    return normalize(Vec3{-dx, 2 * e, -dz});
}

Image terrainTexture(int size) {
    Image img(size, size);
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            // Row 0 is the far (+z) edge: OBJ texture space has v growing upwards.
            float x = ((i + 0.5f) / float(size) - 0.5f) * kSize;
            float z = (0.5f - (j + 0.5f) / float(size)) * kSize;
            float h = height(x, z);
            Vec3 n = normalAt(x, z);
            float detail = fbm(x * 1.7f, z * 1.7f, 4, 303);
            Vec3 grass = lerp(Vec3{0.22f, 0.36f, 0.12f}, Vec3{0.38f, 0.48f, 0.18f}, detail);
            Vec3 dry = Vec3{0.55f, 0.50f, 0.32f};
            Vec3 rock = lerp(Vec3{0.38f, 0.36f, 0.34f}, Vec3{0.55f, 0.53f, 0.50f}, detail);
            Vec3 snow{0.93f, 0.94f, 0.97f};
            // The layers go on in a fixed order, each covering the ones before: dry grass, rock,
            // snow, path.
            Vec3 c = lerp(grass, dry, smoothstep(0.45f, 0.75f, fbm(x * 0.2f, z * 0.2f, 3, 404)) * 0.6f);
            // Rock starts where n.y falls below 0.80, a slope of about 37 degrees, and is complete
            // at 0.65, about 49 degrees.
            c = lerp(c, rock, smoothstep(0.80f, 0.65f, n.y));
            // The second factor keeps snow off steep faces, however high they are.
            c = lerp(c, snow, smoothstep(7.5f, 9.0f, h + detail * 1.5f) * smoothstep(0.55f, 0.75f, n.y));
            // A path winding through the valley.
            float path = std::abs(z - 4.0f * std::sin(x * 0.18f));
            c = lerp(c, Vec3{0.62f, 0.56f, 0.45f},
                     smoothstep(0.9f, 0.5f, path) * smoothstep(0.5f, 0.0f, std::max(h, 0.0f) - 1.0f));
            c = c * (0.9f + 0.2f * detail);
            // The detail factor can lift bright snow above 1, for example 0.97 * 1.1 = 1.07, hence
            // the cap.
            img.at(i, j) = {std::min(c.x, 1.0f), std::min(c.y, 1.0f), std::min(c.z, 1.0f), 1};
        }
    return img;
}

} // namespace

// A failed texture does not stop the mesh from being built, but the final && then skips writing it
// and returns false.
bool writeTerrain(const Output& out) {
    bool ok = true;
    if (out.wants("terrain.png"))
        ok &= out.png("terrain.png", terrainTexture(1024), 3);
    if (!out.wants("terrain.obj"))
        return ok;
    // 224 cells need 225 vertices per side. The three vertex loops must run in the same order,
    // because each face corner uses one index for position, texture coordinate and normal.
    const int n = kTerrainCells + 1;
    std::string obj = "# Duoscope terrain: heightfield, " +
                      std::to_string(2 * kTerrainCells * kTerrainCells) + " triangles\n";
    obj.reserve(9u << 20);
    char line[128];
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            float x = (float(i) / float(kTerrainCells) - 0.5f) * kSize,
                  z = (float(j) / float(kTerrainCells) - 0.5f) * kSize;
            std::snprintf(line, sizeof line, "v %.4f %.4f %.4f\n", double(x), double(height(x, z)),
                          double(z));
            obj += line;
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            std::snprintf(line, sizeof line, "vt %.5f %.5f\n", double(float(i) / float(kTerrainCells)),
                          double(float(j) / float(kTerrainCells)));
            obj += line;
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            float x = (float(i) / float(kTerrainCells) - 0.5f) * kSize,
                  z = (float(j) / float(kTerrainCells) - 0.5f) * kSize;
            Vec3 nn = normalAt(x, z);
            std::snprintf(line, sizeof line, "vn %.4f %.4f %.4f\n", double(nn.x), double(nn.y), double(nn.z));
            obj += line;
        }
    obj += "g Terrain\n";
    for (int j = 0; j < kTerrainCells; ++j)
        for (int i = 0; i < kTerrainCells; ++i) {
            // b is the neighbour along +x, c along +z and d across the cell. For j = 1, i = 0 they
            // are 226, 227, 451 and 452.
            int a = j * n + i + 1, b = a + 1, c = a + n, d = c + 1; // OBJ indices start at 1
            // Counter-clockwise seen from above (+y).
            std::snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, c, c, c, d, d, d);
            obj += line;
            std::snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, d, d, d, b, b, b);
            obj += line;
        }
    return ok && out.file("terrain.obj", obj);
}

} // namespace assetgen

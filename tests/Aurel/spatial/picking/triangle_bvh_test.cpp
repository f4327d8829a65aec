#include "Aurel/spatial/picking/triangle_bvh.h"
#include "Aurel/spatial/picking/triangle_ray_hits.h"

#include <cstring>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace Aurel;

namespace {

bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// Runs every ray through the hierarchy and the linear scan and requires the
// same hits, element by element and bit for bit. Returns how many there were,
// so that a test can make sure it was not comparing empty lists.
size_t expectSameHits(const std::vector<CachedTriangle>& triangles, const std::vector<Ray>& rays) {
    const TriangleBvh bvh(triangles);
    size_t total = 0;
    std::vector<TriangleRayHit> expected, actual;
    for (size_t r = 0; r < rays.size(); ++r) {
        expected.clear();
        actual.clear();
        scanTriangleRayHits(rays[r], triangles, expected);
        bvh.rayHits(rays[r], actual);
        total += expected.size();
        EXPECT_EQ(actual.size(), expected.size()) << "ray " << r;
        if (actual.size() != expected.size())
            continue;
        for (size_t i = 0; i < actual.size(); ++i) {
            EXPECT_EQ(actual[i].triangle, expected[i].triangle) << "ray " << r;
            EXPECT_TRUE(sameBits(actual[i].distance, expected[i].distance)) << "ray " << r;
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_TRUE(sameBits(actual[i].localPoint[axis], expected[i].localPoint[axis]))
                    << "ray " << r;
        }
    }
    return total;
}

Ray segment(const glm::vec3& from, const glm::vec3& to) {
    const float length = glm::distance(from, to);
    return {from, (to - from) / length, length};
}

class Random {
public:
    explicit Random(uint32_t seed)
        : m_engine(seed) {}
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_engine); }
    glm::vec3 point(float lo, float hi) { return {uniform(lo, hi), uniform(lo, hi), uniform(lo, hi)}; }
    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_engine); }

private:
    std::mt19937 m_engine;
};

// A soup of triangles of all sizes with about one in ten degenerate: repeated
// corners, corners on one line (not exactly representable, so the computed
// normal is rounding noise rather than zero), and near-slivers.
std::vector<CachedTriangle> soup(Random& random, int count, const glm::vec3& offset) {
    std::vector<CachedTriangle> triangles;
    for (int i = 0; i < count; ++i) {
        const glm::vec3 a = offset + random.point(-10, 10);
        const float size = random.uniform(0.05f, 3.0f);
        glm::vec3 b = a + random.point(-size, size);
        glm::vec3 c = a + random.point(-size, size);
        switch (random.integer(0, 29)) {
        case 0:
            b = a;
            break;
        case 1:
            c = a + (b - a) * 0.3f;
            break;
        case 2:
            c = a + (b - a) * 1.7f + glm::vec3(1e-6f);
            break;
        default:
            break;
        }
        triangles.push_back({{uint32_t(3 * i), uint32_t(3 * i + 1), uint32_t(3 * i + 2)}, {a, b, c}});
    }
    return triangles;
}

// A heightfield of n x n cells, two triangles per cell sharing their diagonal
// and every edge with their neighbours; both windings unless one-sided.
std::vector<CachedTriangle> terrain(Random& random, int n, bool oneSided, std::vector<glm::vec3>& grid) {
    grid.clear();
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            grid.push_back({float(x) * 0.7f - 7.0f, random.uniform(-1.0f, 1.0f), float(z) * 0.7f - 7.0f});
    std::vector<CachedTriangle> triangles;
    const auto add = [&](uint32_t i0, uint32_t i1, uint32_t i2) {
        triangles.push_back({{i0, i1, i2}, {grid[i0], grid[i1], grid[i2]}});
        if (!oneSided)
            triangles.push_back({{i2, i1, i0}, {grid[i2], grid[i1], grid[i0]}});
    };
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            const uint32_t a = z * (n + 1) + x;
            add(a, a + n + 1, a + 1);
            add(a + 1, a + n + 1, a + n + 2);
        }
    }
    return triangles;
}

std::vector<Ray> randomRays(Random& random, int count, const glm::vec3& center, float spread) {
    std::vector<Ray> rays;
    for (int i = 0; i < count; ++i) {
        const glm::vec3 from = center + random.point(-spread, spread);
        const glm::vec3 to = center + random.point(-spread, spread);
        rays.push_back(segment(from, to));
    }
    return rays;
}

} // namespace

TEST(TriangleBvh, MatchesTheScanOnRandomSoups) {
    Random random(1717);
    for (const glm::vec3 offset : {glm::vec3(0), glm::vec3(3000, -2000, 500)}) {
        const std::vector<CachedTriangle> triangles = soup(random, 3000, offset);
        const std::vector<Ray> rays = randomRays(random, 400, offset, 15.0f);
        EXPECT_GT(expectSameHits(triangles, rays), 300u);
    }
}

TEST(TriangleBvh, MatchesTheScanForRaysGrazingSharedEdgesAndCorners) {
    Random random(4242);
    std::vector<glm::vec3> grid;
    for (const bool oneSided : {true, false}) {
        const std::vector<CachedTriangle> triangles = terrain(random, 30, oneSided, grid);
        std::vector<Ray> rays;
        for (int i = 0; i < 600; ++i) {
            // Aim at a grid vertex, or a point on an edge between two of them.
            const size_t v = size_t(random.integer(0, int(grid.size()) - 2));
            const float along = std::vector<float>{0.0f, 0.5f, 0.25f}[i % 3];
            const glm::vec3 target = grid[v] + along * (grid[v + 1] - grid[v]);
            const glm::vec3 from = target + random.point(-6, 6) + glm::vec3(0, 8, 0);
            // Through the target and out the other side, or ending exactly on it.
            const glm::vec3 to = i % 4 == 0 ? target : target + (target - from);
            rays.push_back(segment(from, to));
        }
        // Rays skimming the surface at a shallow angle.
        for (int i = 0; i < 200; ++i) {
            const glm::vec3 from{-8.0f, random.uniform(-1.0f, 1.2f), random.uniform(-7.0f, 7.0f)};
            const glm::vec3 to{8.0f, from.y + random.uniform(-0.05f, 0.05f), random.uniform(-7.0f, 7.0f)};
            rays.push_back(segment(from, to));
        }
        EXPECT_GT(expectSameHits(triangles, rays), 800u);
    }
}

TEST(TriangleBvh, MatchesTheScanOnCollinearTrianglesHitFarAlongTheirLine) {
    // Rounding leaves the normal of a triangle with collinear corners tiny but
    // not zero, and the segment test then accepts some rays that cross the
    // corners' line anywhere, also far beyond the triangle's own box. The
    // hierarchy must report those hits just the same.
    Random random(31337);
    size_t hits = 0;
    for (int group = 0; group < 40; ++group) {
        std::vector<CachedTriangle> triangles = soup(random, 20, glm::vec3(0));
        std::vector<Ray> rays;
        for (int i = 0; i < 100; ++i) {
            // Straight down, so that the segment's end is exact and the line
            // through `crossing` meets it exactly.
            const Ray ray{{random.uniform(-10, 10), random.uniform(-10, 10), 10.0f}, {0, 0, -1}, 20.0f};
            const glm::vec3 crossing{ray.origin.x, ray.origin.y, random.uniform(-5, 5)};
            const glm::vec3 direction = random.point(-1, 1);
            const glm::vec3 a = crossing + direction * random.uniform(1.2f, 8.0f);
            triangles.push_back({{0, 1, 2}, {a, a + direction, a + direction * 0.3f}});
            rays.push_back(ray);
        }
        hits += expectSameHits(triangles, rays);
    }
    EXPECT_GT(hits, 0u);
}

TEST(TriangleBvh, AxisAlignedRaysAndFlatMeshes) {
    // A flat grid in y = 0, hit by rays along the axes (zero direction components).
    Random random(7);
    std::vector<glm::vec3> grid;
    std::vector<CachedTriangle> triangles = terrain(random, 20, true, grid);
    for (CachedTriangle& triangle : triangles)
        for (glm::vec3& p : triangle.positions)
            p.y = 0.0f;
    std::vector<Ray> rays;
    for (int i = 0; i < 300; ++i) {
        const glm::vec3 at{float(random.integer(-10, 10)) * 0.7f, 0.0f, random.uniform(-7, 7)};
        rays.push_back(segment(at + glm::vec3(0, 5, 0), at - glm::vec3(0, 5, 0)));
        rays.push_back(segment(at + glm::vec3(0, 0.5f, 0), at + glm::vec3(0, 5, 0)));
        rays.push_back(segment(glm::vec3(-9, 0, at.z), glm::vec3(9, 0, at.z))); // in the plane
    }
    EXPECT_GT(expectSameHits(triangles, rays), 250u);
}

TEST(TriangleBvh, BrokenAndEmptyInput) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Random random(99);
    std::vector<CachedTriangle> triangles = soup(random, 200, glm::vec3(0));
    triangles[3].positions[1] = glm::vec3(inf, 0, 0);
    triangles[7].positions[2] = glm::vec3(0, nan, 0);
    triangles[9].positions = {glm::vec3(1, 1, 1), glm::vec3(1, 1, 1), glm::vec3(1, 1, 1)};
    std::vector<Ray> rays = randomRays(random, 200, glm::vec3(0), 15.0f);
    rays.push_back({{0, 0, 20}, {0, 0, -1}, inf});
    rays.push_back({{0, 0, 20}, {0, nan, -1}, 40});
    expectSameHits(triangles, rays);

    const TriangleBvh empty(std::vector<CachedTriangle>{});
    std::vector<TriangleRayHit> hits;
    empty.rayHits(rays[0], hits);
    EXPECT_TRUE(hits.empty());
    EXPECT_GE(TriangleBvh(triangles).unboxedTriangleCount(), 2u);
}

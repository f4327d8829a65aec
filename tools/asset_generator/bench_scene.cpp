/*
 * Builds reproducible geometry for benchmarks and writes it as OBJ and glTF. One list of nodes,
 * laid out from a fixed seed, feeds both formats, so the two files describe the same objects. The
 * large single mesh comes from a formula without random numbers and passes through the same OBJ
 * writer.
 */
#include "bench_scene.h"

#include "gltf_writer.h"
#include "mesh.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace assetgen {

namespace {

// A 64-bit linear congruential generator with the top bits taken: unlike the
// standard distributions, its numbers are the same with every library.
class Random {
public:
    explicit Random(uint64_t seed)
        : m_state(seed) {}
    // Uniform in [0, 1).
    float next() {
        // Unsigned overflow wraps modulo 2^64, which is the generator's modulus.
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        // The shift leaves 24 bits, which a float holds exactly, so the largest result is
        // 16777215/16777216 and never rounds up to 1.
        return float(m_state >> 40) / float(1u << 24);
    }
    float between(float low, float high) { return low + (high - low) * next(); }

private:
    uint64_t m_state;
};

constexpr uint64_t kSeed = 20261214;

// A small patch of rolling ground, 4 × 4 cells.
Mesh terrainTile(Vec3 centre, float size, float phase) {
    // z falls as v grows, so the u direction crossed with the v direction points up. The height
    // scales with size, which keeps the slopes alike for small and large tiles.
    Mesh tile = gridSurface(5, 5, false, [&](float u, float v) {
        const float x = (u - 0.5f) * size;
        const float z = (0.5f - v) * size;
        const float y = 0.15f * size * std::sin(3.0f * u + phase) * std::cos(2.0f * v - phase);
        return Vec3{centre.x + x, centre.y + y, centre.z + z};
    });
    tile.computeSmoothNormals();
    return tile;
}

} // namespace

// The order of the draws is part of the result: height, size, kind, then a phase for ground tiles
// only. An added or moved draw changes the objects that follow.
std::vector<SceneNode> buildBenchScene(int objectCount) {
    Random random(kSeed);
    std::vector<SceneNode> nodes;
    nodes.reserve(size_t(objectCount));
    // A square grid on the ground plane, two units apart, centred on the origin.
    const int side = int(std::ceil(std::sqrt(float(objectCount))));
    // The widest object is a tile of about 0.9 × 1.5 = 1.35 units, so neighbours two units apart
    // do not touch.
    const float spacing = 2.0f;
    // For 10000 objects side is 100 and offset 99, so centres run from -99 to 99. A count that is
    // not a square leaves the end of the grid unfilled.
    const float offset = (float(side) - 1.0f) * spacing * 0.5f;
    static const char* const kMaterials[] = {"matte", "gloss", "ground"};
    for (int i = 0; i < objectCount; ++i) {
        const Vec3 centre{float(i % side) * spacing - offset, random.between(0.0f, 0.5f),
                          float(i / side) * spacing - offset};
        const float size = random.between(0.4f, 0.9f);
        // A draw of 0.5 gives 1.5 and so kind 1; the result indexes kMaterials.
        const int kind = int(random.next() * 3.0f) % 3;
        Mesh mesh;
        if (kind == 0) {
            const Vec3 half{size * 0.5f, size * 0.5f, size * 0.5f};
            mesh = box(centre - half, centre + half);
        } else if (kind == 1) {
            mesh = ellipsoid(centre, Vec3{size * 0.5f, size * 0.5f, size * 0.5f}, 8, 5);
        } else {
            mesh = terrainTile(centre, size * 1.5f, random.between(0.0f, 6.28f));
        }
        char name[40];
        std::snprintf(name, sizeof name, "object%05d_%s", i, kMaterials[kind]);
        nodes.push_back({name, std::move(mesh)});
    }
    return nodes;
}

// These names match the suffixes that buildBenchScene() gives its objects; change them together.
std::vector<LoaderMaterial> benchSceneMaterials() {
    return {
        {.name = "matte", .baseColor = {0.8f, 0.3f, 0.2f, 1.0f}, .roughness = 0.9f},
        {.name = "gloss", .baseColor = {0.2f, 0.4f, 0.8f, 1.0f}, .metallic = 0.5f, .roughness = 0.2f},
        {.name = "ground", .baseColor = {0.3f, 0.6f, 0.25f, 1.0f}, .roughness = 0.8f},
    };
}

Mesh buildBenchMesh() {
    const float width = 200.0f;
    const float depth = 100.0f;
    // The grid takes points, not cells, hence one more than the columns and rows.
    Mesh ground = gridSurface(kBenchMeshColumns + 1, kBenchMeshRows + 1, false, [&](float u, float v) {
        const float x = (u - 0.5f) * width;
        const float z = (0.5f - v) * depth;
        const float y =
            3.0f * std::sin(0.11f * x) * std::cos(0.07f * z) + 0.6f * std::sin(0.9f * x + 0.4f * z);
        return Vec3{x, y, z};
    });
    // benchSceneObj() reads a normal for every position, so they must exist before the mesh is
    // returned.
    ground.computeSmoothNormals();
    return ground;
}

std::string benchSceneObj(const std::vector<SceneNode>& nodes) {
    std::string obj = "# Duoscope benchmark scene: " + std::to_string(nodes.size()) + " objects\n";
    char line[160];
    uint32_t base = 1; // OBJ indices count from 1 over the whole file
    for (const SceneNode& node : nodes) {
        const Mesh& m = node.mesh;
        obj += "g " + node.name + "\n";
        for (size_t v = 0; v < m.positions.size(); ++v) {
            const Vec3 p = m.positions[v];
            const Vec3 n = m.normals[v];
            std::snprintf(line, sizeof line, "v %.4f %.4f %.4f\nvt %.4f %.4f\nvn %.4f %.4f %.4f\n",
                          double(p.x), double(p.y), double(p.z), double(m.uvs[v][0]), double(m.uvs[v][1]),
                          double(n.x), double(n.y), double(n.z));
            obj += line;
        }
        // Adding 2 to t, rather than subtracting from the unsigned size, keeps an empty index list
        // from wrapping round.
        for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
            const uint32_t a = base + m.indices[t], b = base + m.indices[t + 1], c = base + m.indices[t + 2];
            // Each vertex wrote one v, one vt and one vn, so a single number serves all three.
            // Even ten-digit indices need only 101 characters.
            std::snprintf(line, sizeof line, "f %u/%u/%u %u/%u/%u %u/%u/%u\n", a, a, a, b, b, b, c, c, c);
            obj += line;
        }
        // After a first node of 25 vertices, the next node's index 0 becomes 26.
        base += uint32_t(m.positions.size());
    }
    return obj;
}

bool writeBenchScene(const Output& out) {
    const std::vector<SceneNode> nodes = buildBenchScene();
    bool ok = true;
    if (out.wants("bench_scene.obj"))
        ok &= out.file("bench_scene.obj", benchSceneObj(nodes));
    // Both files come from one writeGltf() call, made if either is wanted.
    if (out.wants("bench_scene.gltf") || out.wants("bench_scene.bin")) {
        const GltfFiles gltf = writeGltf(nodes, benchSceneMaterials(),
                                         {.binName = "bench_scene.bin",
                                          .textures = false,
                                          .sceneName = "Benchmark",
                                          .rootName = "BenchScene"});
        if (out.wants("bench_scene.gltf"))
            ok &= out.file("bench_scene.gltf", gltf.json);
        if (out.wants("bench_scene.bin"))
            ok &= out.file("bench_scene.bin", gltf.bin);
    }
    if (out.wants("bench_mesh.obj"))
        ok &= out.file("bench_mesh.obj", benchSceneObj({{"bench_mesh", buildBenchMesh()}}));
    // Since &= does not short-circuit, a failed write does not stop the later ones, but the result
    // is still false.
    return ok;
}

} // namespace assetgen

// Picking cost per ray, the way the picking layer casts: a ray under the mouse
// from the near to the far plane, every hit on a mesh collected. Three ways:
//   linear  the triangle volume's scan over its cached triangles
//   bvh     the triangle hierarchy over the same cache (same hits, same order)
//   embree  Embree over the same triangles, every front-face hit collected by
//           an intersection filter that records the hit and rejects it so the
//           traversal goes on, then sorted like ours: the same work.
// The generated mesh has about a million triangles; the terrain is the
// bundled scene file. The summary prints the ratios measured in this run.

#include "Aurel/cached_triangle.h"
#include "Aurel/screen_cast.h"
#include "Aurel/triangle_bvh.h"
#include "Aurel/triangle_ray_hits.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <embree3/rtcore.h>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <memory>
#include <string>
#include <tiny_obj_loader.h>
#include <vector>

using namespace Aurel;

namespace {

// castGrid turns these counts into mouse positions with fixed steps of 16 and 9 pixels (1600 / 100
// and 900 / 100), so changing either count means changing its step there too.
constexpr int kRayColumns = 100;
constexpr int kRayRows = 100;   // 10,000 rays
constexpr int kGridCells = 708; // 708 * 708 * 2 = 1,002,528 triangles

// The primitive is the triangle's position in the input vector, because EmbreeScene fills its
// index buffer in that order. The distance is a fraction of the cast: 0 at the ray's origin, 1 at
// its far end.
struct EmbreeHit {
    unsigned primitive;
    float distance;
};

// Carries per-ray data through Embree to collectHit, which gets nothing but the context pointer.
// The hits are borrowed from the caller of rayHits and must outlive the intersect call.
struct EmbreeContext {
    RTCIntersectContext context; // first, so Embree's pointer is ours
    std::vector<EmbreeHit>* hits;
    float length;
    glm::vec3 direction;
};

// Records a front-face hit (our test is one-sided) and rejects every hit so
// that Embree keeps looking for the next.
void collectHit(const RTCFilterFunctionNArguments* args) {
    // This cast holds only because rayHits passes the address of the first member of an
    // EmbreeContext. A ray cast into this scene with a plain RTCIntersectContext would read past
    // its end here.
    auto* context = reinterpret_cast<EmbreeContext*>(args->context);
    for (unsigned i = 0; i < args->N; ++i) {
        // A zero marks a ray of the packet that is not active, whose hit data must not be read.
        if (args->valid[i] == 0)
            continue;
        // Embree's geometric normal is not of unit length, which is enough here since only the
        // sign of the dot product counts.
        const glm::vec3 ng{RTCHitN_Ng_x(args->hit, args->N, i), RTCHitN_Ng_y(args->hit, args->N, i),
                           RTCHitN_Ng_z(args->hit, args->N, i)};
        // While the filter runs, tfar holds the distance of the candidate hit, not the end of the
        // ray.
        if (glm::dot(ng, context->direction) < 0.0f)
            context->hits->push_back({RTCHitN_primID(args->hit, args->N, i),
                                      RTCRayN_tfar(args->ray, args->N, i) / context->length});
        // Rejecting also the recorded hits keeps Embree from shortening the ray to the nearest
        // one, which would cut off everything behind it.
        args->valid[i] = 0;
    }
}

// Owns an Embree device and scene holding a copy of the triangles. All building happens in the
// constructor, so rayHits measures traversal, filter and sort alone.
class EmbreeScene {
public:
    explicit EmbreeScene(const std::vector<CachedTriangle>& triangles) {
        m_device = rtcNewDevice("threads=1");
        m_scene = rtcNewScene(m_device);
        RTCGeometry geometry = rtcNewGeometry(m_device, RTC_GEOMETRY_TYPE_TRIANGLE);
        // Each triangle gets three vertices of its own instead of sharing them, so the buffers
        // follow directly from the cached positions. Embree owns both buffers, and they are filled
        // before the geometry is committed.
        auto* vertices = static_cast<float*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 3 * triangles.size()));
        auto* indices = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), triangles.size()));
        // For triangle 2, corner 1, the floats start at 9 * 2 + 3 * 1 = 21, which is vertex 7, and
        // index slot 3 * 2 + 1 = 7 gets the value 7.
        for (size_t t = 0; t < triangles.size(); ++t) {
            for (int c = 0; c < 3; ++c) {
                const glm::vec3& p = triangles[t].positions[c];
                std::copy(&p.x, &p.x + 3, vertices + 9 * t + 3 * c);
                indices[3 * t + c] = unsigned(3 * t + c);
            }
        }
        // The filter has to be set before the commit to take effect. The scene holds its own
        // reference once the geometry is attached, so the local one can be released; committing
        // the scene then builds the acceleration structure.
        rtcSetGeometryIntersectFilterFunction(geometry, collectHit);
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(m_scene, geometry);
        rtcReleaseGeometry(geometry);
        rtcCommitScene(m_scene);
    }
    ~EmbreeScene() {
        rtcReleaseScene(m_scene);
        rtcReleaseDevice(m_device);
    }

    // Appends to hits and then sorts the whole vector, so the caller must clear it between rays.
    void rayHits(const Ray& ray, std::vector<EmbreeHit>& hits) const {
        EmbreeContext context{{}, &hits, ray.length, ray.direction};
        rtcInitIntersectContext(&context.context);
        RTCRayHit rayHit{};
        rayHit.ray.org_x = ray.origin.x;
        rayHit.ray.org_y = ray.origin.y;
        rayHit.ray.org_z = ray.origin.z;
        rayHit.ray.dir_x = ray.direction.x;
        rayHit.ray.dir_y = ray.direction.y;
        rayHit.ray.dir_z = ray.direction.z;
        rayHit.ray.tnear = 0.0f;
        // With tnear at 0 this limits the search to the stretch between near and far plane, in the
        // same units as the length that collectHit divides by.
        rayHit.ray.tfar = ray.length;
        rayHit.ray.mask = ~0u;
        // Embree expects this value on entry. It is still there afterwards, as the filter rejects
        // every hit, so results come from the vector and not from rayHit.
        rayHit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(m_scene, &context.context, &rayHit);
        // Traversal reports hits in an order that depends on Embree's tree; sorting by triangle
        // index removes that dependence.
        std::sort(hits.begin(), hits.end(),
                  [](const EmbreeHit& a, const EmbreeHit& b) { return a.primitive < b.primitive; });
    }

private:
    RTCDevice m_device;
    RTCScene m_scene;
};

// The triangles must be complete before buildAccelerations runs, since both structures are built
// from them once. The build time is kept for the summary in case the build benchmark is filtered
// out.
struct Scene {
    std::vector<CachedTriangle> triangles;
    std::vector<Ray> rays;
    double bvhBuildSeconds = 0.0;
    std::unique_ptr<TriangleBvh> bvh;
    std::unique_ptr<EmbreeScene> embree;
};

// Rays under a grid of mouse positions over a 1600 x 900 view.
std::vector<Ray> castGrid(const glm::vec3& eye, const glm::vec3& target, float far) {
    const glm::vec4 viewport{0, 0, 1600, 900};
    const glm::mat4 view = glm::lookAt(eye, target, glm::vec3(0, 1, 0));
    const glm::mat4 projection = glm::perspective(glm::radians(45.0f), 1600.0f / 900.0f, 0.1f, far);
    std::vector<Ray> rays;
    // Each ray goes through the middle of its 16 x 9 pixel cell: columns run from 8 to 1592, rows
    // from 4.5 to 895.5. Positions for which screenCastRay gives no ray are left out, so use the
    // size of the result and not 10,000.
    for (int row = 0; row < kRayRows; ++row)
        for (int column = 0; column < kRayColumns; ++column)
            if (auto ray =
                    screenCastRay({(column + 0.5f) * 16.0f, (row + 0.5f) * 9.0f}, viewport, view, projection))
                rays.push_back(*ray);
    return rays;
}

// The clock covers the construction of the hierarchy only; Embree's build comes after it is read.
void buildAccelerations(Scene& scene) {
    const auto start = std::chrono::steady_clock::now();
    scene.bvh = std::make_unique<TriangleBvh>(scene.triangles);
    scene.bvhBuildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    scene.embree = std::make_unique<EmbreeScene>(scene.triangles);
}

// Rolling hills over a 1000 x 1000 square, high enough that many rays cross
// the surface more than once.
Scene& generatedScene() {
    // Built on the first call and shared by all benchmarks and the summary, so later calls cost
    // little more than a check.
    static Scene scene = [] {
        Scene s;
        const int n = kGridCells;
        const float cell = 1000.0f / n;
        std::vector<glm::vec3> grid;
        // n cells need n + 1 points per side, hence 709 * 709 points, stored with x running
        // fastest.
        for (int z = 0; z <= n; ++z) {
            for (int x = 0; x <= n; ++x) {
                const float px = x * cell, pz = z * cell;
                const float height = 60.0f * std::sin(px / 70.0f) * std::cos(pz / 55.0f) +
                                     12.0f * std::sin(px / 13.0f + pz / 17.0f);
                grid.push_back({px, height, pz});
            }
        }
        s.triangles.reserve(size_t(2) * n * n);
        for (int z = 0; z < n; ++z) {
            for (int x = 0; x < n; ++x) {
                // Corners a and b lie on one grid row, c and d on the next. For x = 0, z = 1 they
                // are 709, 710, 1418 and 1419. Both triangles are wound so that their normals
                // point up towards the camera; reversing one would make the one-sided test miss
                // it.
                const uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
                s.triangles.push_back({{a, c, b}, {grid[a], grid[c], grid[b]}});
                s.triangles.push_back({{b, c, d}, {grid[b], grid[c], grid[d]}});
            }
        }
        // The eye stands beyond the z = 1000 edge, 700 above the base plane, and looks down at 45
        // degrees.
        s.rays = castGrid({500, 700, 1150}, {500, 0, 450}, 3000.0f);
        buildAccelerations(s);
        return s;
    }();
    return scene;
}

// Returns null when the file cannot be parsed. That result is cached as well, so the file is tried
// once per run.
Scene* terrainScene() {
    static std::unique_ptr<Scene> scene = []() -> std::unique_ptr<Scene> {
        // Resolving the running executable through /proc makes the lookup independent of the
        // working directory, and ties it to Linux.
        const auto path = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "scene/terrain.obj";
        tinyobj::ObjReader reader;
        if (!reader.ParseFromFile(path.string()))
            return nullptr;
        auto s = std::make_unique<Scene>();
        const auto& positions = reader.GetAttrib().vertices;
        // Inverted bounds, so that the first vertex sets both corners of the box.
        glm::vec3 lo(INFINITY), hi(-INFINITY);
        for (const auto& shape : reader.GetShapes()) {
            const auto& indices = shape.mesh.indices;
            // The reader triangulates faces by default, so every three consecutive indices form
            // one triangle.
            for (size_t i = 0; i + 3 <= indices.size(); i += 3) {
                CachedTriangle triangle;
                for (int c = 0; c < 3; ++c) {
                    // Positions are a flat float array: vertex 4 is read from elements 12, 13 and
                    // 14.
                    const int v = indices[i + c].vertex_index;
                    triangle.indices[c] = uint32_t(v);
                    triangle.positions[c] = {positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]};
                    lo = glm::min(lo, triangle.positions[c]);
                    hi = glm::max(hi, triangle.positions[c]);
                }
                s->triangles.push_back(triangle);
            }
        }
        // The camera is placed relative to the bounding box diagonal, so it fits terrain of any
        // scale. The eye is 0.75 diagonals from the center and no point is more than 0.5 from it,
        // so the far plane at 4 lies well behind the mesh.
        const glm::vec3 center = (lo + hi) * 0.5f;
        const float size = glm::length(hi - lo);
        s->rays = castGrid(center + glm::vec3(0, 0.45f * size, 0.6f * size), center, 4.0f * size);
        buildAccelerations(*s);
        return s;
    }();
    return scene.get();
}

// Times one cast per iteration; cast returns its number of hits. The scene needs at least one ray,
// because the ray count is used as an index bound and a divisor.
template <typename Cast>
void perRay(benchmark::State& state, const Scene& scene, Cast cast) {
    size_t next = 0, hits = 0;
    for (auto _ : state) {
        hits += cast(scene.rays[next]);
        // A prime stride, so that even the few hundred rays the linear scan
        // gets through are spread over the whole view.
        next = (next + 7919) % scene.rays.size();
    }
    // A check that the variants find the same hits. Their iteration counts differ, so the averages
    // may deviate slightly unless each has gone through whole rounds of the rays.
    state.counters["hits/ray"] = benchmark::Counter(double(hits) / double(state.iterations()));
}

// The static vector keeps its capacity from ray to ray, here and in the two functions below, so
// the timing is not dominated by heap growth. It also means that these functions must not run on
// several threads at once.
size_t linear(const Scene& scene, const Ray& ray) {
    static std::vector<TriangleRayHit> hits;
    hits.clear();
    scanTriangleRayHits(ray, scene.triangles, hits);
    return hits.size();
}

size_t bvh(const Scene& scene, const Ray& ray) {
    static std::vector<TriangleRayHit> hits;
    hits.clear();
    scene.bvh->rayHits(ray, hits);
    return hits.size();
}

size_t embree(const Scene& scene, const Ray& ray) {
    static std::vector<EmbreeHit> hits;
    hits.clear();
    scene.embree->rayHits(ray, hits);
    return hits.size();
}

void BM_Generated_Linear(benchmark::State& state) {
    // The scene is built while the arguments are evaluated, before the timed loop starts.
    perRay(state, generatedScene(), [](const Ray& r) { return linear(generatedScene(), r); });
}
void BM_Generated_Bvh(benchmark::State& state) {
    perRay(state, generatedScene(), [](const Ray& r) { return bvh(generatedScene(), r); });
}
void BM_Generated_Embree(benchmark::State& state) {
    perRay(state, generatedScene(), [](const Ray& r) { return embree(generatedScene(), r); });
}
// Each iteration includes destroying the hierarchy as well as building it.
void BM_Generated_BvhBuild(benchmark::State& state) {
    const Scene& scene = generatedScene();
    for (auto _ : state) {
        TriangleBvh built(scene.triangles);
        benchmark::DoNotOptimize(built.nodeCount());
    }
    state.counters["triangles"] = double(scene.triangles.size());
}
// Fetches the scene before timing and reports an error in place of a result if there is none.
template <typename Cast>
void onTerrain(benchmark::State& state, Cast cast) {
    Scene* scene = terrainScene();
    if (!scene) {
        state.SkipWithError("scene/terrain.obj beside the program could not be read");
        return;
    }
    perRay(state, *scene, [&](const Ray& r) { return cast(*scene, r); });
}
void BM_Terrain_Linear(benchmark::State& state) {
    onTerrain(state, linear);
}
void BM_Terrain_Bvh(benchmark::State& state) {
    onTerrain(state, bvh);
}

BENCHMARK(BM_Generated_Linear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Generated_Bvh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Generated_Embree)->Unit(benchmark::kMicrosecond);
// The fixed count keeps the library from repeating this slow case to find one itself. It also adds
// a suffix to the reported name, which SummaryReporter cuts off.
BENCHMARK(BM_Generated_BvhBuild)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Terrain_Linear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Terrain_Bvh)->Unit(benchmark::kMicrosecond);

// The time is per iteration in the run's own unit. A run of 25 us gives 25 * 1e9 / 1e6 = 25,000
// ns.
double nanoseconds(const benchmark::BenchmarkReporter::Run& run) {
    return run.GetAdjustedCPUTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
           benchmark::GetTimeUnitMultiplier(run.time_unit);
}

// The usual console output, then the figures the hierarchy is judged by, in
// CPU time: the machines are shared, and wall time counts the neighbours' work.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Aggregates and failed runs are left out, and a repeated run replaces the earlier one.
        // The key ends at the first slash, so BM_Generated_BvhBuild/iterations:2 is stored as
        // BM_Generated_BvhBuild.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_ns[run.benchmark_name().substr(0, run.benchmark_name().find('/'))] = nanoseconds(run);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        // A command-line filter can leave out any benchmark, so each figure is printed only if its
        // inputs were measured. ratio must stay behind such a check, because operator[] would
        // insert a zero for a missing name.
        const auto has = [&](const char* a, const char* b) { return m_ns.count(a) && m_ns.count(b); };
        const auto ratio = [&](const char* a, const char* b) { return m_ns[a] / m_ns[b]; };
        std::printf("\nPicking, CPU time per ray, measured in this run:\n");
        if (has("BM_Generated_Bvh", "BM_Generated_Embree")) {
            const Scene& s = generatedScene();
            std::printf("  generated mesh, %zu triangles, %zu rays\n", s.triangles.size(), s.rays.size());
            if (m_ns.count("BM_Generated_Linear"))
                std::printf("    linear %10.1f us\n", m_ns["BM_Generated_Linear"] / 1e3);
            std::printf("    bvh    %10.2f us\n    embree %10.2f us\n", m_ns["BM_Generated_Bvh"] / 1e3,
                        m_ns["BM_Generated_Embree"] / 1e3);
            std::printf("    bvh / embree: %.2fx (goal: within 2x)\n",
                        ratio("BM_Generated_Bvh", "BM_Generated_Embree"));
            if (m_ns.count("BM_Generated_Linear"))
                std::printf("    linear / bvh: %.0fx\n", ratio("BM_Generated_Linear", "BM_Generated_Bvh"));
            // Falls back to the single build timed in buildAccelerations if the build benchmark
            // did not run; both branches yield milliseconds.
            std::printf("    hierarchy build: %.0f ms (%zu nodes)\n",
                        m_ns.count("BM_Generated_BvhBuild") ? m_ns["BM_Generated_BvhBuild"] / 1e6
                                                            : s.bvhBuildSeconds * 1e3,
                        s.bvh->nodeCount());
        }
        if (has("BM_Terrain_Linear", "BM_Terrain_Bvh")) {
            // Not null here: the terrain names are recorded only for runs without an error, and
            // those needed the scene.
            const Scene* s = terrainScene();
            std::printf("  bundled terrain, %zu triangles, %zu rays\n", s->triangles.size(), s->rays.size());
            std::printf("    linear / bvh: %.0fx\n", ratio("BM_Terrain_Linear", "BM_Terrain_Bvh"));
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, double> m_ns;
};

} // namespace

// Initialize removes the library's own flags from argv, so whatever is left is unknown and ends
// the program with 1. Skipped benchmarks do not affect the exit code.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

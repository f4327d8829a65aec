// Picking cost per ray, the way the picking layer casts: a ray under the mouse
// from the near to the far plane, every hit on a mesh collected. Three ways:
//   linear  the triangle volume's scan over its cached triangles
//   bvh     the triangle hierarchy over the same cache (same hits, same order)
//   embree  Embree over the same triangles, every front-face hit collected by
//           an intersection filter that records the hit and rejects it so the
//           traversal goes on, then sorted like ours: the same work.
// The generated mesh has about a million triangles; the terrain is the
// bundled scene file. The summary prints the ratios measured in this run, per
// ray, from the medians when the benchmarks are repeated. Both hierarchies
// cast on the calling thread alone (Embree's device has one thread).

#include "Aurel/cameras/lens_projection.h"
#include "Aurel/spatial/picking/cached_triangle.h"
#include "Aurel/spatial/picking/screen_cast.h"
#include "Aurel/spatial/picking/triangle_bvh.h"
#include "Aurel/spatial/picking/triangle_ray_hits.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <embree3/rtcore.h>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tiny_obj_loader.h>
#include <vector>

using namespace Aurel;

namespace {

constexpr int kRayColumns = 100;
constexpr int kRayRows = 100;   // 10,000 rays
constexpr int kGridCells = 708; // 708 * 708 * 2 = 1,002,528 triangles

struct EmbreeHit {
    unsigned primitive;
    float distance;
};

struct EmbreeContext {
    RTCIntersectContext context; // first, so Embree's pointer is ours
    std::vector<EmbreeHit>* hits;
    float length;
    glm::vec3 direction;
};

// Records a front-face hit (our test is one-sided) and rejects every hit so
// that Embree keeps looking for the next.
void collectHit(const RTCFilterFunctionNArguments* args) {
    auto* context = reinterpret_cast<EmbreeContext*>(args->context);
    for (unsigned i = 0; i < args->N; ++i) {
        if (args->valid[i] == 0)
            continue;
        const glm::vec3 ng{RTCHitN_Ng_x(args->hit, args->N, i), RTCHitN_Ng_y(args->hit, args->N, i),
                           RTCHitN_Ng_z(args->hit, args->N, i)};
        if (glm::dot(ng, context->direction) < 0.0f)
            context->hits->push_back({RTCHitN_primID(args->hit, args->N, i),
                                      RTCRayN_tfar(args->ray, args->N, i) / context->length});
        args->valid[i] = 0;
    }
}

class EmbreeScene {
public:
    explicit EmbreeScene(const std::vector<CachedTriangle>& triangles) {
        m_device = rtcNewDevice("threads=1");
        m_scene = rtcNewScene(m_device);
        RTCGeometry geometry = rtcNewGeometry(m_device, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* vertices = static_cast<float*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 3 * triangles.size()));
        auto* indices = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), triangles.size()));
        for (size_t t = 0; t < triangles.size(); ++t) {
            for (int c = 0; c < 3; ++c) {
                const glm::vec3& p = triangles[t].positions[c];
                std::copy(&p.x, &p.x + 3, vertices + 9 * t + 3 * c);
                indices[3 * t + c] = unsigned(3 * t + c);
            }
        }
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
        rayHit.ray.tfar = ray.length;
        rayHit.ray.mask = ~0u;
        rayHit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(m_scene, &context.context, &rayHit);
        std::sort(hits.begin(), hits.end(),
                  [](const EmbreeHit& a, const EmbreeHit& b) { return a.primitive < b.primitive; });
    }

private:
    RTCDevice m_device;
    RTCScene m_scene;
};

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
    // The engine's own projection: the screen cast unprojects with its clip
    // depth, which another convention would turn into rays that start at the
    // far plane.
    const glm::mat4 projection =
        Aurel::lensProjection(45.0f, 1600.0f / 900.0f, -1.0f, 1.0f, -1.0f, 1.0f, 0.1f, far, false);
    std::vector<Ray> rays;
    for (int row = 0; row < kRayRows; ++row)
        for (int column = 0; column < kRayColumns; ++column)
            if (auto ray =
                    screenCastRay({(column + 0.5f) * 16.0f, (row + 0.5f) * 9.0f}, viewport, view, projection))
                rays.push_back(*ray);
    return rays;
}

void buildAccelerations(Scene& scene) {
    const auto start = std::chrono::steady_clock::now();
    scene.bvh = std::make_unique<TriangleBvh>(scene.triangles);
    scene.bvhBuildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    scene.embree = std::make_unique<EmbreeScene>(scene.triangles);
}

// Rolling hills over a 1000 x 1000 square, high enough that many rays cross
// the surface more than once.
Scene& generatedScene() {
    static Scene scene = [] {
        Scene s;
        const int n = kGridCells;
        const float cell = 1000.0f / n;
        std::vector<glm::vec3> grid;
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
                const uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
                s.triangles.push_back({{a, c, b}, {grid[a], grid[c], grid[b]}});
                s.triangles.push_back({{b, c, d}, {grid[b], grid[c], grid[d]}});
            }
        }
        s.rays = castGrid({500, 700, 1150}, {500, 0, 450}, 3000.0f);
        buildAccelerations(s);
        return s;
    }();
    return scene;
}

Scene* terrainScene() {
    static std::unique_ptr<Scene> scene = []() -> std::unique_ptr<Scene> {
        const auto path = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "scene/terrain.obj";
        tinyobj::ObjReader reader;
        if (!reader.ParseFromFile(path.string()))
            return nullptr;
        auto s = std::make_unique<Scene>();
        const auto& positions = reader.GetAttrib().vertices;
        glm::vec3 lo(INFINITY), hi(-INFINITY);
        for (const auto& shape : reader.GetShapes()) {
            const auto& indices = shape.mesh.indices;
            for (size_t i = 0; i + 3 <= indices.size(); i += 3) {
                CachedTriangle triangle;
                for (int c = 0; c < 3; ++c) {
                    const int v = indices[i + c].vertex_index;
                    triangle.indices[c] = uint32_t(v);
                    triangle.positions[c] = {positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]};
                    lo = glm::min(lo, triangle.positions[c]);
                    hi = glm::max(hi, triangle.positions[c]);
                }
                s->triangles.push_back(triangle);
            }
        }
        const glm::vec3 center = (lo + hi) * 0.5f;
        const float size = glm::length(hi - lo);
        s->rays = castGrid(center + glm::vec3(0, 0.45f * size, 0.6f * size), center, 4.0f * size);
        buildAccelerations(*s);
        return s;
    }();
    return scene.get();
}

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

// One iteration casts a fixed set of rays, the same for every method, so that
// each measures the same work however many iterations it runs (rays differ
// widely in cost: some cross the hills several times, some miss them). The
// time per ray is the time per iteration divided by the "rays" counter.
template <typename Cast>
size_t sweep(const Scene& scene, size_t stride, Cast cast) {
    size_t hits = 0;
    for (size_t i = 0; i < scene.rays.size(); i += stride)
        hits += cast(scene, scene.rays[i]);
    return hits;
}

// Kept out of line under names of their own: callgrind counts the
// instructions of exactly these (see scripts/bench).
[[gnu::noinline]] size_t sweepBvh(const Scene& scene) {
    return sweep(scene, 1, bvh);
}
[[gnu::noinline]] size_t sweepEmbree(const Scene& scene) {
    return sweep(scene, 1, embree);
}

// The linear scan reads every triangle per ray: every 97th ray is enough.
constexpr size_t kLinearStride = 97;

void measureSweeps(benchmark::State& state, const Scene& scene, size_t stride, size_t (*run)(const Scene&)) {
    size_t hits = 0;
    for (auto _ : state)
        hits += run(scene);
    const size_t rays = (scene.rays.size() + stride - 1) / stride;
    state.counters["rays"] = double(rays);
    state.counters["hits/ray"] = benchmark::Counter(double(hits) / double(rays * state.iterations()));
}

void BM_Generated_Linear(benchmark::State& state) {
    measureSweeps(state, generatedScene(), kLinearStride,
                  [](const Scene& s) { return sweep(s, kLinearStride, linear); });
}
void BM_Generated_Bvh(benchmark::State& state) {
    measureSweeps(state, generatedScene(), 1, sweepBvh);
}
void BM_Generated_Embree(benchmark::State& state) {
    measureSweeps(state, generatedScene(), 1, sweepEmbree);
}
// The two hierarchies in turns, sweep against sweep, each timed on this
// thread's CPU clock: both sweeps of a pair meet the same load from the rest
// of the machine, so the median of the pairs' ratios moves far less between
// runs than the ratio of two medians taken at different times.
double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void BM_Generated_BvhOverEmbree(benchmark::State& state) {
    const Scene& scene = generatedScene();
    std::vector<double> bvhSeconds, embreeSeconds, ratios;
    // Each timed sweep follows an untimed one of the same hierarchy, so that
    // it finds its own nodes in the caches, as the separate benchmarks do.
    const auto timed = [&](size_t (*run)(const Scene&)) {
        benchmark::DoNotOptimize(run(scene));
        const double start = threadCpuSeconds();
        benchmark::DoNotOptimize(run(scene));
        return threadCpuSeconds() - start;
    };
    for (auto _ : state) {
        bvhSeconds.push_back(timed(sweepBvh));
        embreeSeconds.push_back(timed(sweepEmbree));
        ratios.push_back(bvhSeconds.back() / embreeSeconds.back());
    }
    const double rays = double(scene.rays.size());
    state.counters["ratio"] = median(ratios);
    state.counters["bvh_ns/ray"] = 1e9 * median(bvhSeconds) / rays;
    state.counters["embree_ns/ray"] = 1e9 * median(embreeSeconds) / rays;
}

void BM_Generated_BvhBuild(benchmark::State& state) {
    const Scene& scene = generatedScene();
    for (auto _ : state) {
        TriangleBvh built(scene.triangles);
        benchmark::DoNotOptimize(built.nodeCount());
    }
    state.counters["triangles"] = double(scene.triangles.size());
}
void onTerrain(benchmark::State& state, size_t stride, size_t (*run)(const Scene&)) {
    Scene* scene = terrainScene();
    if (!scene) {
        state.SkipWithError("scene/terrain.obj beside the program could not be read");
        return;
    }
    measureSweeps(state, *scene, stride, run);
}
void BM_Terrain_Linear(benchmark::State& state) {
    onTerrain(state, kLinearStride, [](const Scene& s) { return sweep(s, kLinearStride, linear); });
}
void BM_Terrain_Bvh(benchmark::State& state) {
    onTerrain(state, 1, sweepBvh);
}

BENCHMARK(BM_Generated_Linear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Generated_Bvh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Generated_Embree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Generated_BvhOverEmbree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Generated_BvhBuild)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Terrain_Linear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Terrain_Bvh)->Unit(benchmark::kMicrosecond);

// CPU time per ray (per iteration where there is no "rays" counter).
double nanoseconds(const benchmark::BenchmarkReporter::Run& run) {
    const auto rays = run.counters.find("rays");
    const double perIteration = run.GetAdjustedCPUTime() *
                                benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                                benchmark::GetTimeUnitMultiplier(run.time_unit);
    return rays != run.counters.end() && rays->second.value > 0 ? perIteration / rays->second.value
                                                                : perIteration;
}

// The usual console output, then the figures the hierarchy is judged by, in
// CPU time: the machines are shared, and wall time counts the neighbours' work.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_name.function_name == "BM_Generated_BvhOverEmbree" &&
                (run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median" : !m_pairedIsMedian)) {
                m_pairedIsMedian = run.run_type == Run::RT_Aggregate;
                for (const char* counter : {"ratio", "bvh_ns/ray", "embree_ns/ray"})
                    if (auto it = run.counters.find(counter); it != run.counters.end())
                        m_paired[counter] = it->second.value;
            }
            // With repetitions, the median; otherwise the one run.
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median" : !m_median.count(name)) {
                m_ns[name] = nanoseconds(run);
                if (run.run_type == Run::RT_Aggregate)
                    m_median.insert(name);
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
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
            std::printf("    hierarchy build: %.0f ms (%zu nodes)\n",
                        m_ns.count("BM_Generated_BvhBuild") ? m_ns["BM_Generated_BvhBuild"] / 1e6
                                                            : s.bvhBuildSeconds * 1e3,
                        s.bvh->nodeCount());
        }
        if (m_paired.count("ratio")) {
            std::printf("  generated mesh, the two hierarchies in turns, sweep against sweep:\n");
            std::printf("    bvh    %10.2f us\n    embree %10.2f us\n", m_paired["bvh_ns/ray"] / 1e3,
                        m_paired["embree_ns/ray"] / 1e3);
            std::printf("    bvh / embree: %.2fx, the median of the pairs (goal: within 2x)\n",
                        m_paired["ratio"]);
        }
        if (has("BM_Terrain_Linear", "BM_Terrain_Bvh")) {
            const Scene* s = terrainScene();
            std::printf("  bundled terrain, %zu triangles, %zu rays\n", s->triangles.size(), s->rays.size());
            std::printf("    linear / bvh: %.0fx\n", ratio("BM_Terrain_Linear", "BM_Terrain_Bvh"));
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, double> m_ns;
    std::set<std::string> m_median;
    std::map<std::string, double> m_paired;
    bool m_pairedIsMedian = false;
};

} // namespace

int main(int argc, char** argv) {
    // For callgrind: one sweep of each method over the generated mesh, no
    // timing. scripts/bench counts the instructions inside the two sweeps.
    if (argc == 2 && std::string(argv[1]) == "--sweep-once") {
        const Scene& scene = generatedScene();
        const size_t bvhHits = sweepBvh(scene);
        const size_t embreeHits = sweepEmbree(scene);
        std::printf("rays %zu\nhits %zu %zu\n", scene.rays.size(), bvhHits, embreeHits);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

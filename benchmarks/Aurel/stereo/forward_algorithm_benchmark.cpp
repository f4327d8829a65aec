/*
 * Times one stereo forward frame three ways: twice on the CPU alone with different opaque sorts,
 * and once through the running algorithm on a Vulkan device. Scene holds the CPU-side state and
 * its frame() does one turn of work; forwardFrame and algorithmFrame warm up, take counter
 * baselines, run the timed loop and leave an Outcome in g_outcomes under the benchmark's name.
 * SummaryReporter prints those maps once the runs are over, and main then turns the single-pass
 * outcome into the exit status. The name strings tie these steps together, so the one a benchmark
 * is registered with, the one it stores under and the ones looked up later must stay the same.
 */
#include "Aurel/cameras/stereo_camera.h"
#include "Aurel/core/aspect_engine.h"
#include "Aurel/core/entity.h"
#include "Aurel/render/camera_buffer.h"
#include "Aurel/render/camera_data.h"
#include "Aurel/render/draw_order.h"
#include "Aurel/render/entity_uniform_blocks.h"
#include "Aurel/render/frame_statistics.h"
#include "Aurel/render/frustum.h"
#include "Aurel/render/lights_buffer.h"
#include "Aurel/render/pipelines/pipeline_cache.h"
#include "Aurel/render/pipelines/pipeline_key.h"
#include "Aurel/render/render_aspect.h"
#include "Aurel/render/render_phase.h"
#include "Aurel/render/targets/window_extent_watcher.h"
#include "Aurel/scene/light.h"
#include "Aurel/scene/material.h"
#include "Aurel/scene/mesh.h"
#include "Aurel/scene/mesh_renderer.h"
#include "Aurel/scene/spirv_source_shader_program.h"
#include "Aurel/spatial/spatial_aspect.h"
#include "Aurel/spatial/srt_transform.h"
#include "Aurel/stereo/stereo_forward_algorithm.h"
#include "TarnGpu/instance.h"
#include "TarnGpu/vulkan/vulkan_graphics_api.h"
#include "counting_allocator.h"
#include "forward_scene.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The CPU side of one frame of the stereo forward algorithm over 10,000 mesh
// renderers in three phases (opaque with frustum culling, alpha, unsorted)
// with 24 materials over 4 programs and 16 meshes: world matrices into the
// entity slots, 100 changed renderers getting their pipelines from the cache
// and the others keeping theirs alive, both eyes' camera data and the camera
// and lights buffers, then every phase's draws collected, culled and sorted,
// and the cache's end of frame. Its peer sorts the opaque phase the two-pass
// way (by material, then stably by mesh), whose stable sort takes a buffer
// from the heap every frame.

namespace {

constexpr int kRenderers = 10000;
constexpr int kMeshes = 16;
constexpr int kMaterials = 24;
constexpr int kPrograms = 4;
constexpr int kChangedPerFrame = 100;
// Frames run before the counters are read, so that first-time growth, such as that of the item
// list, stays out of the per-frame figures.
constexpr int kWarmUpFrames = 12;

using Blocks = Aurel::Render::EntityUniformBlocks<int>;
using Cache = Aurel::Render::PipelineCache<int>;

// One mesh renderer as the frame sees it. The pointers are borrowed from the vectors of unique_ptr
// in Scene, which keep the objects at fixed addresses while those vectors grow.
struct Record {
    Aurel::Entity* entity = nullptr;
    const Aurel::Mesh* mesh = nullptr;
    const Aurel::Material* material = nullptr;
    // What the draw order sorts by: the indices of the mesh's and material's ids.
    uint32_t meshId = 0;
    uint32_t materialId = 0;
    Aurel::BoundingSphere localSphere;
    glm::mat4 world{1.0f};
    Blocks::Slot slot;
    Aurel::PhaseMembership phases;
    // Indexed by phase, so its size must not be less than the number of phases in Scene. An entry
    // means something only while the same bit of phases is set; change() leaves the others as they
    // were.
    std::array<Aurel::Render::PipelineKey, 3> pipelines{};
};

// Applies to the opaque phase alone; the alpha and unsorted phases go through sortForPhase with
// either value.
enum class OpaqueSort { SinglePass, TwoPassPeer };

struct Scene {
    Scene() {
        phases = {
            {.layerMask = 0b001, .type = Aurel::RenderPhase::Type::Opaque, .frustumCulling = true},
            {.layerMask = 0b010, .type = Aurel::RenderPhase::Type::Alpha, .layerFilter = Filter::AnyBit},
            {.layerMask = 0b100, .type = Aurel::RenderPhase::Type::Unsorted},
        };
        // All three phases take the default phase's render states, so the pipelines that change()
        // asks for vary with the material's program rather than with per-phase state.
        for (auto& phase : phases)
            phase.renderStates = Aurel::RenderPhase::defaultPhase().renderStates;
        for (int i = 0; i < kPrograms; ++i) {
            programs.push_back(std::make_unique<Aurel::SpirVSourceShaderProgram>());
            programs.back()->vertexShader.set("program" + std::to_string(i) + ".vert.spv");
        }
        for (int i = 0; i < kMeshes; ++i)
            meshes.push_back(std::make_unique<Aurel::Mesh>());
        // Material i uses program i % 4, so each program serves six of the 24 materials. The
        // programs must exist first, because a material is given a raw pointer to one.
        for (int i = 0; i < kMaterials; ++i) {
            materials.push_back(std::make_unique<Aurel::Material>());
            materials.back()->shaderProgram.set(programs[i % kPrograms].get());
        }
        for (int i = 0; i < 3; ++i)
            lights.push_back(Aurel::Light::GpuRecord{.color = glm::vec4(1.0f), .type = i});

        camera.position.set({0.0f, 2.0f, 60.0f});
        camera.viewDirection.set({0.0f, 0.0f, -1.0f});
        camera.upVector.set({0.0f, 1.0f, 0.0f});
        camera.interocularDistance.set(0.065f);
        camera.convergencePlaneDistance.set(30.0f);
        // Comes after the position, directions and eye distances are set. Once is enough, since
        // frame() sets none of them.
        camera.updateViewMatrices();

        // Room for all records up front, so adding them never moves those already stored.
        records.reserve(kRenderers);
        for (int i = 0; i < kRenderers; ++i) {
            auto& entity = entities.emplace_back(std::make_unique<Aurel::Entity>());
            // Seven in ten opaque, two alpha, one unsorted.
            const int kind = i % 10;
            entity->layerMask.set(kind < 7 ? 0b001u : kind < 9 ? 0b010u : 0b100u);
            Record record;
            record.entity = entity.get();
            // The steps 7 and 5 share no factor with 16 and 24, so every mesh and every material
            // is used, and neighbouring records differ in both. Record 7 gets mesh 49 % 16 = 1 and
            // material 35 % 24 = 11, hence program 3. The pairs repeat after 48 records.
            record.mesh = meshes[(i * 7) % kMeshes].get();
            record.material = materials[(i * 5) % kMaterials].get();
            // Must use the same formulas as the two pointers above, since the draws are sorted by
            // these numbers and not by the pointers.
            record.meshId = uint32_t((i * 7) % kMeshes);
            record.materialId = uint32_t((i * 5) % kMaterials);
            record.localSphere = {glm::vec3(0.0f), 0.5f};
            // A 100 × 100 grid, half of it beside the view.
            record.world = glm::translate(glm::mat4(1.0f), {float(i % 100) - 25.0f, 0.0f, -float(i / 100)});
            // The slot is taken once and kept for the scene's life; frame() only writes into it.
            // The world matrix set just before puts record 250 at x = 25, z = -2.
            record.slot = blocks.allocate();
            records.push_back(record);
            // Needs the phases, entity and material to be in place, and gives the record its
            // pipeline keys before the first frame keeps them alive.
            change(records.back());
        }
    }

    // What a changed mesh renderer goes through: membership and pipelines again.
    void change(Record& record) {
        record.phases = Aurel::phaseMembership(phases, record.entity);
        for (std::size_t p = 0; p < phases.size(); ++p) {
            if (!record.phases.test(p))
                continue;
            const auto* program = record.material->shaderProgram.get();
            // The key is built from the address of the one vertex format all records share, the
            // material's program and the phase's render states.
            const Aurel::Render::PipelineKey key =
                Aurel::Render::pipelineKey(&vertexFormat, *program, phases[p].renderStates.get(), 2);
            // A plain int stands in for a pipeline here: the callback returns the next number, so
            // pipelinesBuilt counts how often the cache asked for a new one.
            cache.getOrCreate(key, [&] { return ++pipelinesBuilt; });
            record.pipelines[p] = key;
        }
    }

    // One frame in two timed halves, split at updated: the first brings slots, pipelines and
    // buffers up to date, the second collects, culls and sorts the draws. The opaque sort is the
    // only step that depends on the argument.
    void frame(OpaqueSort opaqueSort) {
        const auto start = std::chrono::steady_clock::now();
        // Every matrix is written again each frame, although none of them changes after
        // construction.
        for (Record& record : records)
            blocks.write(record.slot, record.world);
        // Walks through the records in a ring. The 12 warm-up frames change records 0 to 1199, so
        // the first measured frame changes 1200 to 1299; after 100 frames the index wraps to 0.
        for (int i = 0; i < kChangedPerFrame; ++i)
            change(records[std::size_t(nextChanged++ % kRenderers)]);
        // Has to run before afterRender closes the cache's frame. It covers every record,
        // including those just changed, and the membership test skips keys left over from phases a
        // record is not in.
        for (const Record& record : records) {
            for (std::size_t p = 0; p < phases.size(); ++p) {
                if (record.phases.test(p))
                    cache.keepAlive(record.pipelines[p]);
            }
        }
        const Aurel::Render::StereoCameraData views =
            Aurel::Render::stereoCameraData(camera, Aurel::RenderTarget::None, 1920, 1080);
        Aurel::Render::packCameraBuffer(views, cameraBytes);
        Aurel::Render::packLightsBuffer(lights, lightBytes);
        const auto updated = std::chrono::steady_clock::now();

        // Culling and sorting both use the first view only, so each phase has one draw list for
        // the two eyes.
        const glm::vec3 eye = glm::vec3(views[0].position);
        const glm::vec3 direction = glm::vec3(views[0].viewDirection);
        // Reset here and summed over the phases, so after a call it holds the draws of that frame
        // alone.
        drawn = 0;
        for (std::size_t p = 0; p < phases.size(); ++p) {
            // Clearing a vector keeps its capacity, so once it has grown to the largest phase
            // later frames fill it without going to the heap.
            items.clear();
            for (uint32_t r = 0; r < records.size(); ++r) {
                const Record& record = records[r];
                if (!record.phases.test(p))
                    continue;
                // Computed even for phases without culling, because the depth below is measured at
                // the sphere's world centre.
                const Aurel::BoundingSphere world =
                    Aurel::transformedSphere(record.world, record.localSphere);
                if (phases[p].frustumCulling &&
                    Aurel::Render::isOutsideFrustum(views[0].frustumPlanes, world))
                    continue;
                // The item carries the record's index instead of a pointer, along with the values
                // the sorts compare.
                items.push_back({r, record.meshId, record.materialId,
                                 Aurel::Render::viewDepth(world.center, eye, direction)});
            }
            if (phases[p].type == Aurel::RenderPhase::Type::Opaque && opaqueSort == OpaqueSort::TwoPassPeer) {
                // The material order survives only because the second sort is stable. Items (mesh
                // 1, material 5), (0, 9), (1, 2) become (1, 2), (1, 5), (0, 9) after the first
                // sort and (0, 9), (1, 2), (1, 5) after the second.
                std::sort(items.begin(), items.end(),
                          [](const auto& a, const auto& b) { return a.material < b.material; });
                std::stable_sort(items.begin(), items.end(),
                                 [](const auto& a, const auto& b) { return a.mesh < b.mesh; });
            } else {
                Aurel::Render::sortForPhase(phases[p].type, items);
            }
            drawn += items.size();
        }
        // The callback is empty because the ints standing for pipelines own nothing to release.
        // Its time counts towards the second half of the frame.
        cache.afterRender([](int&&) {});
        statistics.record({updated - start, std::chrono::steady_clock::now() - updated});
    }

    using Filter = Aurel::RenderPhase::LayerFilter;

    std::vector<Aurel::RenderPhase> phases;
    // Declared before the materials that point to the programs; members are destroyed in reverse
    // order, so the materials go first.
    std::vector<std::unique_ptr<Aurel::SpirVSourceShaderProgram>> programs;
    std::vector<std::unique_ptr<Aurel::Mesh>> meshes;
    std::vector<std::unique_ptr<Aurel::Material>> materials;
    std::vector<std::unique_ptr<Aurel::Entity>> entities;
    std::vector<Aurel::Light::GpuRecord> lights;
    // Must outlive and stay put for every change() call, which passes its address into the
    // pipeline key.
    TarnGpu::VertexOptions vertexFormat{.buffers = {{.binding = 0, .stride = 32}},
                                        .attributes = {{.location = 0, .binding = 0, .offset = 0}}};
    Aurel::StereoCamera camera;
    Blocks blocks{256};
    Cache cache;
    std::vector<Record> records;
    std::vector<Aurel::Render::DrawItem> items;
    Aurel::Render::CameraBufferBytes cameraBytes{};
    Aurel::Render::LightsBufferBytes lightBytes{};
    Aurel::Render::FrameStatisticsRing statistics;
    int pipelinesBuilt = 0;
    int nextChanged = 0;
    std::size_t drawn = 0;
};

struct Outcome {
    double allocationsPerFrame = 0.0;
    double cacheHitRate = 0.0;
    int pipelinesBuiltAfterWarmUp = 0;
    std::size_t drawsPerFrame = 0;
};
// Filled by the benchmark functions and read after they return, by Finalize() and main. The
// library may call a function several times while it settles on an iteration count; each call
// overwrites the entry, so the last one stands.
std::map<std::string, Outcome> g_outcomes;

// Building the scene and warming it up happen before the loop over state, which is where timing
// starts. The counters are read just outside that loop, so their differences cover the measured
// frames only.
void forwardFrame(benchmark::State& state, const std::string& name, OpaqueSort opaqueSort) {
    Scene scene;
    for (int i = 0; i < kWarmUpFrames; ++i)
        scene.frame(opaqueSort);
    const std::uint64_t allocationsBefore = allocationCount();
    const uint64_t hitsBefore = scene.cache.hits();
    const uint64_t missesBefore = scene.cache.misses();
    const int builtBefore = scene.pipelinesBuilt;
    for (auto _ : state)
        scene.frame(opaqueSort);
    Outcome outcome;
    // Read before the outcome is stored and the counters are set, since inserting into those maps
    // allocates too. The lower bound of 1 avoids dividing by zero.
    outcome.allocationsPerFrame = double(allocationCount() - allocationsBefore) /
                                  double(std::max<benchmark::IterationCount>(1, state.iterations()));
    const double hits = double(scene.cache.hits() - hitsBefore);
    const double lookups = hits + double(scene.cache.misses() - missesBefore);
    // With no lookups there were no misses, so the rate is given as 1 rather than 0 / 0.
    outcome.cacheHitRate = lookups > 0 ? hits / lookups : 1.0;
    outcome.pipelinesBuiltAfterWarmUp = scene.pipelinesBuilt - builtBefore;
    outcome.drawsPerFrame = scene.drawn;
    g_outcomes[name] = outcome;
    state.counters["allocs/frame"] = outcome.allocationsPerFrame;
    state.counters["draws"] = double(outcome.drawsPerFrame);
}

void singlePass(benchmark::State& state) {
    forwardFrame(state, "forward_frame/10000", OpaqueSort::SinglePass);
}
BENCHMARK(singlePass)->Name("forward_frame/10000")->Unit(benchmark::kMicrosecond);

void twoPassPeer(benchmark::State& state) {
    forwardFrame(state, "forward_frame/10000_two_pass_sort_peer", OpaqueSort::TwoPassPeer);
}
BENCHMARK(twoPassPeer)->Name("forward_frame/10000_two_pass_sort_peer")->Unit(benchmark::kMicrosecond);

// The algorithm itself in a running engine on the Vulkan device (lavapipe
// here), over the shared forward scene of 10,000 mesh renderers. The update
// and render times are the algorithm's own wall-clock measurements (its frame
// statistics); the frame time around them includes waiting for the device.
struct GpuOutcome {
    double updateMicroseconds = 0.0;
    double renderMicroseconds = 0.0;
};
std::map<std::string, GpuOutcome> g_gpuOutcomes;

void algorithmFrame(benchmark::State& state) {
    const std::string name = "forward_algorithm/10000_update_render";
    ForwardScene scene;
    // Returning here leaves both maps without an entry for this name, so the summary prints
    // nothing for it and the other benchmarks still count.
    if (!scene.create(kRenderers)) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    // Past the first frames, which build pipelines and bind groups.
    for (int i = 0; i < kWarmUpFrames + 4; ++i)
        scene.turn();
    const std::uint64_t allocationsBefore = allocationCount();
    const uint64_t hitsBefore = scene.algorithm->pipelineCacheHits();
    const uint64_t missesBefore = scene.algorithm->pipelineCacheMisses();
    for (auto _ : state)
        scene.turn();
    Outcome outcome;
    outcome.allocationsPerFrame = double(allocationCount() - allocationsBefore) /
                                  double(std::max<benchmark::IterationCount>(1, state.iterations()));
    const double misses = double(scene.algorithm->pipelineCacheMisses() - missesBefore);
    const double hits = double(scene.algorithm->pipelineCacheHits() - hitsBefore);
    // Records whose pipelines did not change keep them without a lookup:
    // in a steady frame every lookup, if any, must hit.
    outcome.cacheHitRate = hits + misses > 0 ? hits / (hits + misses) : 1.0;
    // A miss is taken as one pipeline built, as there is no build counter here like the one in
    // Scene.
    outcome.pipelinesBuiltAfterWarmUp = int(misses);
    outcome.drawsPerFrame = scene.algorithm->drawCount();
    g_outcomes[name] = outcome;
    const Aurel::Render::FrameStatistics statistics = scene.algorithm->frameStatistics.get();
    // Dividing the counts by 1000 turns nanoseconds into microseconds: 2,500,000 becomes 2500.
    GpuOutcome times{.updateMicroseconds = double(statistics.updateDuration.count()) / 1000.0,
                     .renderMicroseconds = double(statistics.renderDuration.count()) / 1000.0};
    g_gpuOutcomes[name] = times;
    state.counters["update_us"] = times.updateMicroseconds;
    state.counters["render_us"] = times.renderMicroseconds;
    state.counters["allocs/frame"] = outcome.allocationsPerFrame;
    state.counters["draws"] = double(outcome.drawsPerFrame);
    // The scene does not change between frames: the camera's 896 bytes.
    state.counters["uploaded_bytes/frame"] = double(scene.algorithm->uploadedBytes());
}
BENCHMARK(algorithmFrame)->Name("forward_algorithm/10000_update_render")->Unit(benchmark::kMillisecond);

// Prints the usual console table and gathers CPU times along the way, because the comparison with
// the peer needs two benchmarks' results and can only be made at the end.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Aggregates such as means are left out, as are failed runs. With repetitions, the last one
    // reported replaces those before it.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // CPU time: on a shared machine the wall clock mostly measures the others.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_cpuTime[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
    }
    // Runs after all benchmarks have finished, when the outcome maps hold their final values.
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nPer warm frame over %d mesh renderers in three phases:\n", kRenderers);
        for (const auto& [name, outcome] : g_outcomes) {
            std::printf("  %-40s allocations %.2f, cache hit rate %.1f%%, pipelines built %d, draws %zu\n",
                        name.c_str(), outcome.allocationsPerFrame, outcome.cacheHitRate * 100.0,
                        outcome.pipelinesBuiltAfterWarmUp, outcome.drawsPerFrame);
        }
        for (const auto& [name, times] : g_gpuOutcomes)
            std::printf("  %-40s update %.0f us + render %.0f us by the algorithm's own clock (average of "
                        "the last ten frames)\n",
                        name.c_str(), times.updateMicroseconds, times.renderMicroseconds);
        const auto ours = m_cpuTime.find("forward_frame/10000");
        const auto peer = m_cpuTime.find("forward_frame/10000_two_pass_sort_peer");
        // A filtered run may lack either benchmark, and the line is then left out. Both are
        // registered in microseconds, so the ratio has no unit: 900 against 1200 prints 0.75, and
        // below 1 means the single pass is faster.
        if (ours != m_cpuTime.end() && peer != m_cpuTime.end() && peer->second > 0.0)
            std::printf("CPU time of a frame relative to the two-pass sort peer: %.2f\n",
                        ours->second / peer->second);
    }

private:
    std::map<std::string, double> m_cpuTime;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Allocations and cache misses do not depend on the machine's load, so
    // the smoke run in scripts/test holds the frame to them.
    const auto it = g_outcomes.find("forward_frame/10000");
    // Only the single-pass frame is held to this; the peer's stable sort is expected to allocate.
    // If a filter left the benchmark out, there is nothing to check and the result is success. The
    // comparison with 0.0 is exact because zero allocations divide to exactly zero, while one in
    // 1000 frames gives 0.001 and fails, though it prints as 0.00.
    if (it != g_outcomes.end() &&
        (it->second.allocationsPerFrame != 0.0 || it->second.pipelinesBuiltAfterWarmUp != 0)) {
        std::fprintf(stderr, "A warm frame allocated %.2f times and built %d pipelines\n",
                     it->second.allocationsPerFrame, it->second.pipelinesBuiltAfterWarmUp);
        return 1;
    }
    return 0;
}

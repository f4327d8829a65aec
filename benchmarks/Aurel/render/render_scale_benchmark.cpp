// The render side at 10,000 and 100,000 mesh renderers, in the shared forward
// scene on the Vulkan device: adding every mesh renderer to the renderer and
// removing them all, an engine turn with nothing changed and one with 100
// moved entities, with the bytes each frame uploads and the heap allocations
// of a warm turn. The summary gives every case as a ratio to the same case at
// 10,000 (linear work: 10) and the changed turn as a ratio to the unchanged
// one, all measured in this run, in CPU time of the engine's thread (the
// driver's own threads and the waits for the device are not in it).
#include "Aurel/core/entity.h"
#include "Aurel/render/frame_statistics.h"
#include "Aurel/render/render_aspect.h"
#include "Aurel/render/renderer.h"
#include "Aurel/scene/mesh_renderer.h"
#include "Aurel/stereo/stereo_forward_algorithm.h"
#include "counting_allocator.h"
#include "forward_scene.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kMovedPerTurn = 100;
constexpr int kWarmUpTurns = 16;

struct TurnOutcome {
    double allocationsPerTurn = 0.0;
    double uploadedBytesPerFrame = 0.0;
    // The algorithm's own clock over its last ten frames: its update, and its
    // recording and submission, neither of which waits for the device.
    double updateMicroseconds = 0.0;
    double renderMicroseconds = 0.0;
};
// By "<case>/<count>".
std::map<std::string, TurnOutcome> g_turns;

// One round: every mesh renderer added, then every one removed, in the order
// they came (the first added is the first removed, the costly case for a list
// searched from the front). The mesh renderers sit on entities outside the
// scene, so that the renderer's own bookkeeping is what is measured, not the
// trackers or the frames.
void addAndRemoveAll(benchmark::State& state) {
    const int count = int(state.range(0));
    ForwardScene scene;
    if (!scene.create(0)) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    std::vector<std::unique_ptr<Aurel::Entity>> entities;
    std::vector<Aurel::MeshRenderer*> meshRenderers;
    for (int i = 0; i < count; ++i) {
        auto& entity = entities.emplace_back(std::make_unique<Aurel::Entity>());
        auto* meshRenderer = entity->addComponent(std::make_unique<Aurel::MeshRenderer>());
        meshRenderer->mesh = scene.meshes[std::size_t(i) % scene.meshes.size()];
        meshRenderer->material = scene.materials[std::size_t(i) % scene.materials.size()];
        meshRenderers.push_back(meshRenderer);
    }
    Aurel::Renderer& renderer = scene.aspect->renderer();
    const std::uint64_t allocationsBefore = allocationCount();
    for (auto _ : state) {
        for (Aurel::MeshRenderer* meshRenderer : meshRenderers)
            renderer.addMeshRenderer(meshRenderer);
        for (Aurel::MeshRenderer* meshRenderer : meshRenderers)
            renderer.removeMeshRenderer(meshRenderer);
    }
    benchmark::DoNotOptimize(renderer.meshRenderers().size());
    state.SetItemsProcessed(state.iterations() * count);
    // What each mesh renderer costs the heap on its way in and out.
    state.counters["allocs/renderer"] =
        double(allocationCount() - allocationsBefore) / double(state.iterations() * count);
}
BENCHMARK(addAndRemoveAll)
    ->Name("add_and_remove_all")
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

void engineTurn(benchmark::State& state, const char* name, int moved) {
    const int count = int(state.range(0));
    ForwardScene scene;
    if (!scene.create(count)) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    const auto turn = [&] {
        scene.moveEntities(moved);
        scene.turn();
    };
    // Past the first frames, which build pipelines and bind groups.
    for (int i = 0; i < kWarmUpTurns; ++i)
        turn();
    const std::uint64_t allocationsBefore = allocationCount();
    std::uint64_t uploaded = 0;
    for (auto _ : state) {
        turn();
        uploaded += scene.algorithm->uploadedBytes();
    }
    const double turns = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    const Aurel::Render::FrameStatistics statistics = scene.algorithm->frameStatistics.get();
    TurnOutcome outcome{.allocationsPerTurn = double(allocationCount() - allocationsBefore) / turns,
                        .uploadedBytesPerFrame = double(uploaded) / turns,
                        .updateMicroseconds = double(statistics.updateDuration.count()) / 1e3,
                        .renderMicroseconds = double(statistics.renderDuration.count()) / 1e3};
    g_turns[std::string(name) + "/" + std::to_string(count)] = outcome;
    state.counters["allocs/turn"] = outcome.allocationsPerTurn;
    state.counters["uploaded_bytes/frame"] = outcome.uploadedBytesPerFrame;
    state.counters["draws"] = double(scene.algorithm->drawCount());
    state.counters["update_us"] = outcome.updateMicroseconds;
    state.counters["render_us"] = outcome.renderMicroseconds;
}

void unchangedTurn(benchmark::State& state) {
    engineTurn(state, "turn_unchanged", 0);
}
BENCHMARK(unchangedTurn)->Name("turn_unchanged")->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void changedTurn(benchmark::State& state) {
    engineTurn(state, "turn_100_moved", kMovedPerTurn);
}
BENCHMARK(changedTurn)->Name("turn_100_moved")->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

class ScaleReporter : public RatioReporter {
public:
    ScaleReporter()
        : RatioReporter("CPU time as a ratio to the same case at 10,000 mesh renderers (goals: add and "
                        "remove all 11x, an unchanged turn 10x)",
                        "10000", {"10000", "100000"}) {}

    void Finalize() override {
        RatioReporter::Finalize();
        std::printf("\nA turn with %d moved entities as a ratio to an unchanged one (goal: 1.2x):\n",
                    kMovedPerTurn);
        for (const char* count : {"10000", "100000"}) {
            const double unchanged = nanoseconds("turn_unchanged", count);
            const double moved = nanoseconds("turn_100_moved", count);
            if (unchanged > 0.0 && moved > 0.0)
                std::printf("  at %-8s %.2fx\n", count, moved / unchanged);
        }
        std::printf("\nPer warm turn (goals: no allocations; unchanged, only the camera's bytes):\n");
        for (const auto& [name, outcome] : g_turns)
            std::printf("  %-22s allocations %.2f, uploaded %.0f bytes per frame, the algorithm's update "
                        "%.0f us and recording %.0f us\n",
                        name.c_str(), outcome.allocationsPerTurn, outcome.uploadedBytesPerFrame,
                        outcome.updateMicroseconds, outcome.renderMicroseconds);
        printAlgorithmRatio("update", &TurnOutcome::updateMicroseconds);
        printAlgorithmRatio("recording", &TurnOutcome::renderMicroseconds);
        std::fflush(stdout);
    }

private:
    // The same ratios by the algorithm's own clock, which leaves out the
    // driver's waits that the engine thread's CPU time partly contains.
    static void printAlgorithmRatio(const char* part, double TurnOutcome::*time) {
        const auto at = [&](const char* name) {
            const auto found = g_turns.find(name);
            return found == g_turns.end() ? 0.0 : found->second.*time;
        };
        const double unchanged10k = at("turn_unchanged/10000");
        const double unchanged100k = at("turn_unchanged/100000");
        const double moved100k = at("turn_100_moved/100000");
        if (unchanged10k > 0.0 && unchanged100k > 0.0 && moved100k > 0.0)
            std::printf(
                "  the algorithm's %s: unchanged 100,000 / 10,000 %.2fx, at 100,000 moved / unchanged "
                "%.2fx\n",
                part, unchanged100k / unchanged10k, moved100k / unchanged100k);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ScaleReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

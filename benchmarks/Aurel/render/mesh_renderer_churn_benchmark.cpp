// Adding every mesh renderer of a scene to the renderer, with the stereo
// forward algorithm attached, and removing them all again, at 10,000 and
// 100,000 mesh renderers. Linear work gives a ratio near 10 between the two;
// the summary prints it. The mesh renderers sit on entities outside the
// scene, so that the renderer's own bookkeeping is what is measured, not the
// trackers or the frames.
#include "Aurel/core/aspect_engine.h"
#include "Aurel/core/entity.h"
#include "Aurel/scene/material.h"
#include "Aurel/scene/mesh.h"
#include "Aurel/scene/mesh_renderer.h"
#include "Aurel/render/render_aspect.h"
#include "Aurel/render/renderer.h"
#include "Aurel/stereo/stereo_forward_algorithm.h"
#include "Aurel/render/targets/window_extent_watcher.h"
#include "TarnGpu/vulkan/vulkan_graphics_api.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

struct Extent : Aurel::WindowExtentWatcher {
    uint32_t width() const override { return 64; }
    uint32_t height() const override { return 64; }
    float scaleFactor() const override { return 1.0f; }
};

struct Scene {
    bool create(int count) {
        instance = api.createInstance({.applicationName = "mesh renderer churn benchmark"});
        if (!instance.isValid() || instance.adapters().empty())
            return false;
        adapter = instance.adapters().front();
        device = instance.createDevice(adapter, {});
        if (!device.isValid())
            return false;
        engine = std::make_unique<Aurel::AspectEngine>();
        aspect = engine->registerAspect(std::make_unique<Aurel::RenderAspect>(
            Aurel::RenderDeviceDescription{.adapter = adapter, .device = &device}));
        engine->setRootEntity(std::make_unique<Aurel::Entity>());
        auto algorithm = std::make_unique<Aurel::StereoForwardAlgorithm>();
        algorithm->renderTargets =
            std::vector<Aurel::RenderTargetRef>{{.type = Aurel::RenderTargetRef::Offscreen,
                                                 .extentWatcher = std::make_shared<Extent>(),
                                                 .layers = 2}};
        aspect->setRenderAlgorithm(std::move(algorithm));
        mesh = std::make_unique<Aurel::Mesh>();
        material = std::make_unique<Aurel::Material>();
        for (int i = 0; i < count; ++i) {
            auto& entity = entities.emplace_back(std::make_unique<Aurel::Entity>());
            auto* meshRenderer = entity->addComponent(std::make_unique<Aurel::MeshRenderer>());
            meshRenderer->mesh = mesh.get();
            meshRenderer->material = material.get();
            meshRenderers.push_back(meshRenderer);
        }
        return true;
    }

    ~Scene() {
        if (device.isValid())
            device.waitUntilIdle();
        engine.reset();
    }

    TarnGpu::VulkanGraphicsApi api;
    TarnGpu::Instance instance;
    TarnGpu::Adapter adapter;
    TarnGpu::Device device;
    std::unique_ptr<Aurel::AspectEngine> engine;
    Aurel::RenderAspect* aspect = nullptr;
    std::unique_ptr<Aurel::Mesh> mesh;
    std::unique_ptr<Aurel::Material> material;
    std::vector<std::unique_ptr<Aurel::Entity>> entities;
    std::vector<Aurel::MeshRenderer*> meshRenderers;
};

std::map<int64_t, double> g_secondsPerRound;

// One round: every mesh renderer added, then every one removed, in the order
// they came (the first added is the first removed, the costly case for a list
// searched from the front).
void addAndRemoveAll(benchmark::State& state) {
    const int count = int(state.range(0));
    Scene scene;
    if (!scene.create(count)) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    Aurel::Renderer& renderer = scene.aspect->renderer();
    for (auto _ : state) {
        for (Aurel::MeshRenderer* meshRenderer : scene.meshRenderers)
            renderer.addMeshRenderer(meshRenderer);
        for (Aurel::MeshRenderer* meshRenderer : scene.meshRenderers)
            renderer.removeMeshRenderer(meshRenderer);
    }
    benchmark::DoNotOptimize(renderer.meshRenderers().size());
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(addAndRemoveAll)
    ->Name("renderer/add_and_remove_all")
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

// The ratio of the 100,000 round to the 10,000 round, measured in this run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0)
                g_secondsPerRound[run.run_name.args.empty() ? 0 : std::stoll(run.run_name.args)] =
                    run.real_accumulated_time / double(run.iterations);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (g_secondsPerRound.contains(10'000) && g_secondsPerRound.contains(100'000))
            std::printf("add and remove all: 100,000 cost %.2f x 10,000 (linear: 10)\n",
                        g_secondsPerRound[100'000] / g_secondsPerRound[10'000]);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

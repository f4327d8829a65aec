#include "Aurel/cameras/lens_projection.h"
#include "Aurel/core/aspect.h"
#include "Aurel/core/aspect_engine.h"
#include "Aurel/core/entity.h"
#include "Aurel/core/entity_tracker_base.h"
#include "Aurel/core/frame_action.h"
#include "Aurel/logic/logic_aspect.h"
#include "Aurel/spatial/bounding_volume.h"
#include "Aurel/spatial/spatial_aspect.h"
#include "Aurel/spatial/srt_transform.h"
#include "TarnFoundation/core_application.h"
#include "counting_allocator.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One engine frame over a scene of 10,000 entities, with nothing changed and
// with 100 entities changed, and the heap allocations such a frame makes once
// warm. The engine runs the logic aspect (100 frame actions) and an aspect
// that, like the spatial and render aspects, consumes an entity tracker's
// changes every frame. A second scene of the same shape runs the spatial
// aspect: every entity has a transform and a bounding volume, 100 of them
// move every frame, and one screen cast goes through all volumes.

namespace {

constexpr int kGroups = 100;
constexpr int kLeavesPerGroup = 99; // 100 groups of 1 + 99 entities below the root
constexpr int kChangedPerFrame = 100;
constexpr int kWarmUpFrames = 8;

class ConsumingAspect;
using ConsumingTracker = Aurel::EntityTrackerBase<ConsumingAspect>;

// Reads every changed entity once per frame, then consumes the lists.
class ConsumingAspect : public Aurel::Aspect {
public:
    void onEngineFrame() override {
        if (hasChangesPending(tracker.bit())) {
            for (Aurel::Entity* entity : tracker.changed()) {
                sum += entity->layerMask.get();
            }
            tracker.clearChanges();
        }
    }
    void onRootEntityChanging(Aurel::Entity*, Aurel::Entity*) override { tracker.clear(); }
    void onRootEntityChanged(Aurel::Entity*, Aurel::Entity* root) override {
        if (root) {
            tracker.track(root);
        }
    }

    ConsumingTracker tracker{this, 1};
    std::uint64_t sum = 0;
};

struct Scene {
    Scene() {
        engine.registerAspect(std::make_unique<ConsumingAspect>());
        engine.registerAspect(std::make_unique<Aurel::LogicAspect>());
        auto root = std::make_unique<Aurel::Entity>();
        for (int g = 0; g < kGroups; ++g) {
            Aurel::Entity* group = root->addChildEntity(std::make_unique<Aurel::Entity>());
            auto* action = group->addComponent(std::make_unique<Aurel::FrameAction>());
            action->triggered.connect([this](Aurel::FrameAction*) { ++triggers; });
            entities.push_back(group);
            for (int l = 0; l < kLeavesPerGroup; ++l) {
                entities.push_back(group->addChildEntity(std::make_unique<Aurel::Entity>()));
            }
        }
        engine.setRootEntity(std::move(root));
        // Spread the changed entities over the whole tree.
        for (int i = 0; i < kChangedPerFrame; ++i) {
            changing.push_back(entities[static_cast<std::size_t>(i) * entities.size() / kChangedPerFrame]);
        }
    }

    void change() {
        ++mask;
        for (Aurel::Entity* entity : changing) {
            entity->layerMask = mask;
        }
    }

    Aurel::AspectEngine engine;
    std::vector<Aurel::Entity*> entities;
    std::vector<Aurel::Entity*> changing;
    std::uint32_t mask = 0;
    std::uint64_t triggers = 0;
};

// The spatial aspect over 100 groups of 100 entities, each with an SRT
// transform and a bounding volume.
struct SpatialScene {
    SpatialScene() {
        spatial = engine.registerAspect(std::make_unique<Aurel::SpatialAspect>());
        auto root = std::make_unique<Aurel::Entity>();
        for (int g = 0; g < kGroups; ++g) {
            Aurel::Entity* group = root->addChildEntity(std::make_unique<Aurel::Entity>());
            addParts(group, static_cast<float>(g));
            for (int l = 0; l < kLeavesPerGroup; ++l) {
                addParts(group->addChildEntity(std::make_unique<Aurel::Entity>()), 0.0f);
            }
        }
        engine.setRootEntity(std::move(root));
        for (int i = 0; i < kChangedPerFrame; ++i) {
            changing.push_back(
                transforms[static_cast<std::size_t>(i) * transforms.size() / kChangedPerFrame]);
        }
    }

    void addParts(Aurel::Entity* entity, float x) {
        auto* transform = entity->addComponent(std::make_unique<Aurel::SrtTransform>());
        transform->translation = glm::vec3(x, 0.0f, 0.0f);
        transforms.push_back(transform);
        auto* volume = entity->addComponent(std::make_unique<Aurel::BoundingVolume>());
        volume->localBoundingSphere = Aurel::BoundingSphere{glm::vec3(0.0f), 0.25f};
    }

    void move() {
        step += 0.001f;
        for (Aurel::SrtTransform* transform : changing) {
            transform->translation = glm::vec3(transform->translation.get().x, step, 0.0f);
        }
    }

    void cast() {
        hits.clear();
        spatial->screenCast(glm::vec2(50.0f, 50.0f), glm::vec4(0.0f, 0.0f, 100.0f, 100.0f), view, projection,
                            hits);
    }

    Aurel::AspectEngine engine;
    Aurel::SpatialAspect* spatial = nullptr;
    std::vector<Aurel::SrtTransform*> transforms;
    std::vector<Aurel::SrtTransform*> changing;
    std::vector<Aurel::RayHit> hits;
    glm::mat4 view =
        glm::lookAt(glm::vec3(50.0f, 0.0f, 20.0f), glm::vec3(50.0f, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    glm::mat4 projection = Aurel::lensProjection(60.0f, 1.0f, -0.5f, 0.5f, -0.5f, 0.5f, 0.1f, 100.0f, false);
    float step = 0.0f;
};

// Allocations per frame of the last run of each case, for the summary.
std::map<std::string, double> g_allocationsPerFrame;

template <typename Frame>
void measure(benchmark::State& state, const char* name, Frame&& frame) {
    for (int i = 0; i < kWarmUpFrames; ++i) {
        frame();
    }
    const std::uint64_t before = allocationCount();
    for (auto _ : state) {
        frame();
    }
    const double perFrame =
        static_cast<double>(allocationCount() - before) / static_cast<double>(state.iterations());
    state.counters["allocs/frame"] = perFrame;
    g_allocationsPerFrame[name] = perFrame;
}

void unchangedFrame(benchmark::State& state) {
    Scene scene;
    measure(state, "unchanged", [&] { scene.engine.processFrame(); });
    if (g_allocationsPerFrame["unchanged"] != 0.0) {
        state.SkipWithError("an unchanged frame allocated");
    }
    benchmark::DoNotOptimize(scene.triggers);
}
BENCHMARK(unchangedFrame)->Name("frame/unchanged")->Unit(benchmark::kMicrosecond);

void changedFrame(benchmark::State& state) {
    Scene scene;
    measure(state, "changed", [&] {
        scene.change();
        scene.engine.processFrame();
    });
    if (g_allocationsPerFrame["changed"] != 0.0) {
        state.SkipWithError("a frame with changes allocated once warm");
    }
}
BENCHMARK(changedFrame)->Name("frame/100_changed")->Unit(benchmark::kMicrosecond);

void spatialFrame(benchmark::State& state) {
    SpatialScene scene;
    measure(state, "spatial", [&] {
        scene.move();
        scene.engine.processFrame();
        scene.cast();
    });
    if (g_allocationsPerFrame["spatial"] != 0.0) {
        state.SkipWithError("a spatial frame with moved entities and a cast allocated once warm");
    }
    benchmark::DoNotOptimize(scene.hits.data());
}
BENCHMARK(spatialFrame)->Name("frame/spatial_100_moved_and_cast")->Unit(benchmark::kMicrosecond);

// The whole turn as the program runs it: the update event posted by the last
// frame is delivered by one processing pass and runs the next frame. The
// framework allocates each posted event and its queue entry.
void updateCycle(benchmark::State& state) {
    TarnFoundation::CoreApplication app;
    Scene scene;
    scene.engine.running = true;
    measure(state, "update cycle", [&] { app.processEvents(0); });
    scene.engine.running = false;
    if (g_allocationsPerFrame["update cycle"] != 0.0) {
        state.SkipWithError("a turn through the update event allocated once warm");
    }
}
BENCHMARK(updateCycle)->Name("frame/unchanged_through_update_event")->Unit(benchmark::kMicrosecond);

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                // CPU time in nanoseconds per frame: on a shared, loaded
                // machine the wall clock mostly measures the other processes.
                m_nanoseconds[run.benchmark_name()] =
                    run.GetAdjustedCPUTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                    benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto unchanged = m_nanoseconds.find("frame/unchanged");
        const auto changed = m_nanoseconds.find("frame/100_changed");
        std::printf("\nHeap allocations per warm frame:\n");
        for (const auto& [name, count] : g_allocationsPerFrame) {
            std::printf("  %-14s %.2f\n", name.c_str(), count);
        }
        if (unchanged == m_nanoseconds.end() || changed == m_nanoseconds.end() || unchanged->second <= 0.0) {
            return;
        }
        const double perChanged = (changed->second - unchanged->second) / kChangedPerFrame;
        std::printf("\nCPU time per frame over %d entities: unchanged %.2f us, with %d changed %.2f us\n",
                    kGroups * (1 + kLeavesPerGroup), unchanged->second / 1e3, kChangedPerFrame,
                    changed->second / 1e3);
        std::printf("Cost per changed entity: %.1f ns = %.4f of an unchanged frame\n", perChanged,
                    perChanged / unchanged->second);
    }

private:
    std::map<std::string, double> m_nanoseconds;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Allocation counts do not depend on the machine's load, so the smoke
    // run in scripts/test holds the engine to them.
    for (const char* name : {"unchanged", "changed", "update cycle"}) {
        const auto it = g_allocationsPerFrame.find(name);
        if (it != g_allocationsPerFrame.end() && it->second != 0.0) {
            std::fprintf(stderr, "A warm %s frame allocated %.2f times\n", name, it->second);
            return 1;
        }
    }
    return 0;
}

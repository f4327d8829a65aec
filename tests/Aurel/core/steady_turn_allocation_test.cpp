// Counts heap allocations with a counting global operator new (linked from
// the engine's benchmarks), so this test runs in a program of its own.
#include "Aurel/core/aspect_engine.h"
#include "Aurel/core/entity.h"
#include "Aurel/core/frame_action.h"
#include "Aurel/logic/logic_aspect.h"
#include "Aurel/spatial/bounding_volume.h"
#include "Aurel/spatial/spatial_aspect.h"
#include "Aurel/spatial/srt_transform.h"
#include "TarnFoundation/core_application.h"
#include "counting_allocator.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr int kGroups = 100;
constexpr int kMovedPerTurn = 100;
constexpr int kWarmUpTurns = 8;
constexpr int kMeasuredTurns = 100;

// Groups of entities under the root, each with a transform and a bounding
// volume; every group carries a frame action.
struct Scene {
    explicit Scene(int entityCount) {
        engine.registerAspect(std::make_unique<Aurel::SpatialAspect>());
        engine.registerAspect(std::make_unique<Aurel::LogicAspect>());
        auto root = std::make_unique<Aurel::Entity>();
        const int perGroup = entityCount / kGroups;
        for (int g = 0; g < kGroups; ++g) {
            Aurel::Entity* group = root->addChildEntity(std::make_unique<Aurel::Entity>());
            addParts(group);
            group->addComponent(std::make_unique<Aurel::FrameAction>())
                ->triggered.connect([this](Aurel::FrameAction*) { ++triggers; });
            for (int l = 1; l < perGroup; ++l) {
                addParts(group->addChildEntity(std::make_unique<Aurel::Entity>()));
            }
        }
        engine.setRootEntity(std::move(root));
        for (int i = 0; i < kMovedPerTurn; ++i) {
            moved.push_back(transforms[static_cast<std::size_t>(i) * transforms.size() / kMovedPerTurn]);
        }
    }

    void addParts(Aurel::Entity* entity) {
        transforms.push_back(entity->addComponent(std::make_unique<Aurel::SrtTransform>()));
        entity->addComponent(std::make_unique<Aurel::BoundingVolume>())->localBoundingSphere =
            Aurel::BoundingSphere{glm::vec3(0.0f), 0.25f};
    }

    void move() {
        step += 0.001f;
        for (Aurel::SrtTransform* transform : moved) {
            transform->translation = glm::vec3(0.0f, step, 0.0f);
        }
    }

    Aurel::AspectEngine engine;
    std::vector<Aurel::SrtTransform*> transforms;
    std::vector<Aurel::SrtTransform*> moved;
    std::uint64_t triggers = 0;
    float step = 0.0f;
};

class SteadyTurnAllocationTest : public testing::TestWithParam<int> {};

// A turn as the program runs it: one processing pass delivers the update
// event the last frame posted; its frame moves entities, runs the frame
// actions and posts the next request.
TEST_P(SteadyTurnAllocationTest, AWholeTurnWithItsUpdateEventAllocatesNothing) {
    TarnFoundation::CoreApplication app;
    Scene scene(GetParam());
    scene.engine.running = true;
    const auto turn = [&] {
        scene.move();
        app.processEvents(0);
    };
    for (int i = 0; i < kWarmUpTurns; ++i) {
        turn();
    }
    const std::uint64_t framesBefore = scene.engine.frameNumber();
    const std::uint64_t before = allocationCount();
    for (int i = 0; i < kMeasuredTurns; ++i) {
        turn();
    }
    const std::uint64_t allocations = allocationCount() - before;
    const std::uint64_t frames = scene.engine.frameNumber() - framesBefore;
    scene.engine.running = false;

    EXPECT_EQ(allocations, 0u);
    // The turns did run frames: one per delivered update event.
    EXPECT_EQ(frames, static_cast<std::uint64_t>(kMeasuredTurns));
    EXPECT_GE(scene.triggers, static_cast<std::uint64_t>(kGroups * kMeasuredTurns));
}

INSTANTIATE_TEST_SUITE_P(Entities, SteadyTurnAllocationTest, testing::Values(10'000, 100'000),
                         [](const auto& info) { return std::to_string(info.param); });

} // namespace

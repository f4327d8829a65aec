/*
 * Gives renderer tests an engine that they drive frame by frame. A test typically makes and
 * installs an algorithm, sets a root entity, calls start() and then asks for frames; changing the
 * shared watcher between frames changes the size the target follows. The algorithm and the root
 * are moved into the engine's side, so the raw pointers returned are for access only.
 */
#pragma once

// An engine with a render aspect over the GPU test fixture's device, drawing
// into one offscreen target whose size the test sets.

#include "Aurel/core/aspect_engine.h"
#include "Aurel/core/entity.h"
#include "Aurel/render/render_aspect.h"
#include "Aurel/render/targets/window_extent_watcher.h"
#include "gpu_test_support.h"
#include "triangle_algorithm.h"

#include <memory>

namespace aurel_test {

// A window size the test sets by hand; 0 stands for a minimised window.
struct TestExtentWatcher : Aurel::WindowExtentWatcher {
    uint32_t w = 64;
    uint32_t h = 64;
    uint32_t width() const override { return w; }
    uint32_t height() const override { return h; }
    float scaleFactor() const override { return 1.0f; }
};

class RendererTest : public gpu_test::GpuTest {
protected:
    void SetUp() override {
        // The base goes first: the render aspect below is given the address of its device.
        GpuTest::SetUp();
        engine = std::make_unique<Aurel::AspectEngine>();
        aspect = engine->registerAspect(
            std::make_unique<Aurel::RenderAspect>(Aurel::RenderDeviceDescription{adapter, &device}));
    }
    void TearDown() override {
        // The engine goes before the base's teardown, while the device it was given is still
        // there.
        engine.reset();
        GpuTest::TearDown();
    }

    // An algorithm drawing into one offscreen target that follows `watcher`.
    std::unique_ptr<TriangleAlgorithm> makeAlgorithm() {
        auto algorithm = std::make_unique<TriangleAlgorithm>();
        algorithm->renderTargets.set({Aurel::RenderTargetRef{
            .type = Aurel::RenderTargetRef::Offscreen, .extentWatcher = watcher, .layers = 1}});
        return algorithm;
    }
    TriangleAlgorithm* install(std::unique_ptr<TriangleAlgorithm> algorithm) {
        // Taken before the move, which leaves `algorithm` empty.
        TriangleAlgorithm* installed = algorithm.get();
        // Keeps the algorithm that was replaced; a further install() overwrites it and destroys
        // the one held before.
        previous = aspect->setRenderAlgorithm(std::move(algorithm));
        return installed;
    }
    Aurel::Entity* setRoot() {
        auto root = std::make_unique<Aurel::Entity>();
        Aurel::Entity* raw = root.get();
        engine->setRootEntity(std::move(root));
        return raw;
    }
    void start() { engine->running.set(true); }
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            engine->processFrame();
    }
    Aurel::Renderer& renderer() const { return aspect->renderer(); }
    size_t liveAllocations() const { return vulkanDevice()->allocator->allocationCount(); }
    TarnGpu::VulkanResourceManager::LiveObjectCounts liveObjects() const {
        return manager()->liveObjectCounts();
    }

    std::shared_ptr<TestExtentWatcher> watcher = std::make_shared<TestExtentWatcher>();
    std::unique_ptr<Aurel::AspectEngine> engine;
    Aurel::RenderAspect* aspect = nullptr;
    std::unique_ptr<Aurel::RenderAlgorithm> previous;
};

// Pixels lie row by row: with width 64, (3, 2) is index 2 * 64 + 3 = 131. An index past the end
// throws, but x must be below the width or a later row is read.
inline gpu_test::Rgba at(const std::vector<gpu_test::Rgba>& pixels, uint32_t width, uint32_t x, uint32_t y) {
    return pixels.at(size_t(y) * width + x);
}

} // namespace aurel_test

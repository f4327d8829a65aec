/*
 * Runs an engine over a fixed scene without a window and measures its frames on the CPU, on the
 * heap and in device memory. Both benchmarks share one lazily built Fixture, so the scene, the
 * pipelines and the target size carry over from one call to the next. Each processFrame drives
 * DrawAllAlgorithm: update creates the pipelines that are still lacking, then render records the
 * uploads and the draws, submits them and returns the semaphore that the submission signals.
 * Resizes go through the shared Watcher, whose fields the memory benchmark writes between frames.
 * Figures are read only after warm-up frames, because the first frames create what later ones
 * reuse.
 */
#include "Aurel/core/aspect_engine.h"
#include "Aurel/core/entity.h"
#include "Aurel/scene/material.h"
#include "Aurel/scene/mesh.h"
#include "Aurel/scene/mesh_renderer.h"
#include "Aurel/scene/preset_buffer.h"
#include "Aurel/render/render_algorithm.h"
#include "Aurel/render/render_aspect.h"
#include "Aurel/render/targets/render_target.h"
#include "Aurel/render/renderer.h"
#include "Aurel/render/targets/window_extent_watcher.h"
#include "Aurel/scene/spirv_shader_program.h"
#include "TarnGpu/device.h"
#include "TarnGpu/instance.h"
#include "TarnGpu/vulkan/vulkan_graphics_api.h"
#include "TarnGpu/vulkan/vulkan_resource_manager.h"
#include "counting_allocator.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <spdlog/spdlog.h>
#include <string>
#include <unordered_map>
#include <vector>

// The renderer's frame loop with a trivial algorithm that clears a
// 1920 x 1080 offscreen target and draws 1,000 mesh renderers (a small
// triangle each) sharing one material: CPU time per frame and per mesh
// renderer, heap allocations per steady frame, and the device memory and GPU
// objects alive after 1,000 frames with 20 resizes against those after the
// first frame.

namespace {

// Fixture lays the triangles out as 40 columns by 25 rows, which is exactly this count; a larger
// one would continue upwards in y past the grid.
constexpr int kMeshRenderers = 1000;
constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;
constexpr int kWarmUpFrames = 8;

// The extent is plain data: writing w and h announces nothing, and the new size counts from the
// next time the getters are read.
struct Watcher : Aurel::WindowExtentWatcher {
    uint32_t w = kWidth;
    uint32_t h = kHeight;
    uint32_t width() const override { return w; }
    uint32_t height() const override { return h; }
    float scaleFactor() const override { return 1.0f; }
};

// Clears and draws every mesh renderer with its material's pipeline. All
// per-frame containers keep their capacity.
class DrawAllAlgorithm : public Aurel::RenderAlgorithm {
public:
    // Frames already submitted may still use these objects, and Vulkan forbids destroying a
    // pipeline or command buffer that is in use, so they go to the renderer's deleter instead of
    // being destroyed here. The clear then drops only moved-from entries.
    void onDetached() override {
        for (auto& [program, pipeline] : m_pipelines)
            renderer()->resourceDeleter().deleteLater(std::move(pipeline.pipeline));
        m_pipelines.clear();
        for (auto& commands : m_commands)
            renderer()->resourceDeleter().deleteLater(std::move(commands));
    }
    void onMeshRendererAdded(Aurel::MeshRenderer* meshRenderer) override {
        m_meshRenderers.push_back(meshRenderer);
    }
    // Scans the whole list and keeps the order of the rest, so one removal costs linear time. A
    // pointer that is not in the list changes nothing.
    void onMeshRendererRemoved(Aurel::MeshRenderer* meshRenderer) override {
        std::erase(m_meshRenderers, meshRenderer);
    }
    bool canRender(uint32_t) const override { return true; }

    // Creates one pipeline per shader program, from the vertex format of the first mesh renderer
    // seen with it. All meshes drawn with one program must therefore share a vertex format. In
    // this scene the first update creates one pipeline and the other 999 mesh renderers find it.
    void update(uint32_t) override {
        for (Aurel::MeshRenderer* meshRenderer : m_meshRenderers) {
            const Aurel::ShaderProgram* program = meshRenderer->material.get()->shaderProgram.get();
            if (m_pipelines.count(program))
                continue;
            Aurel::RenderStateSet states;
            states.colorTargets = std::vector<TarnGpu::RenderTargetOptions>{
                {.format = renderer()->renderTarget(0)->colorFormat()}};
            // The entry is stored even if the pipeline came out invalid, so a failed creation is
            // not tried again every frame; render checks isValid and skips its draws.
            m_pipelines.emplace(
                program, createPipeline(&meshRenderer->mesh.get()->vertexFormat.get(), program, &states, 1));
        }
        // Requested in every update, also when no pipeline was added, so a scene that stands still
        // keeps asking too.
        renderer()->setNeedsUpdate();
    }

    TarnGpu::Handle<TarnGpu::GpuSemaphore_t>
    render(uint32_t slot, const std::vector<TarnGpu::Handle<TarnGpu::GpuSemaphore_t>>& waitSemaphores,
           const TarnGpu::Handle<TarnGpu::Fence_t>& fence) override {
        using namespace TarnGpu;
        Aurel::Renderer& r = *renderer();
        Aurel::RenderTarget* target = r.renderTarget(0);
        m_recorderOptions.queue = r.graphicsQueue().handle();
        CommandRecorder recorder = r.device().createCommandRecorder(m_recorderOptions);
        // Uploads are recorded before the pass begins because Vulkan allows no copy commands
        // inside a render pass. The barrier after them makes the copied vertices visible to the
        // vertex input of the draws below; without it a draw could read stale data.
        r.recordPendingUploads(recorder);
        recorder.memoryBarrier(m_uploadBarrier);
        // Fetched anew each frame, since a resized target needs a new image and view. The clear
        // value and the final layout stay as the member's initializer set them.
        m_passOptions.colorAttachments[0].view = target->textureView(0);
        RenderPassCommandRecorder pass = recorder.beginRenderPass(m_passOptions);
        // Viewport and scissor follow the target's current size, so a resize needs no new
        // pipeline; the pipeline map is keyed by program alone.
        pass.setViewport({.width = float(target->width()), .height = float(target->height())});
        pass.setScissor({.extent = {target->width(), target->height()}});
        const Aurel::Render::Pipeline* bound = nullptr;
        for (Aurel::MeshRenderer* meshRenderer : m_meshRenderers) {
            const auto pipeline = m_pipelines.find(meshRenderer->material.get()->shaderProgram.get());
            const Aurel::Render::MeshResource* mesh = r.meshes().find(meshRenderer->mesh.get());
            // A mesh renderer whose pipeline or mesh resource is not there is left out of this
            // frame, and the rest are still drawn.
            if (pipeline == m_pipelines.end() || !pipeline->second.isValid() || !mesh)
                continue;
            // Map entries keep their address, so comparing pointers is enough to see a change.
            // With one shared material the pipeline is set once per frame, not 1,000 times.
            if (bound != &pipeline->second) {
                bound = &pipeline->second;
                pass.setPipeline(bound->pipeline.handle());
            }
            // Each frame slot has its own offset into the vertex buffer. Only the first buffer is
            // bound, which fits the single binding that Fixture gives its meshes.
            pass.setVertexBuffer(0, mesh->vertexBuffers[0].buffer, mesh->vertexBuffers[0].offsets[slot]);
            pass.draw(DrawCommand{.vertexCount = mesh->vertexCount});
        }
        pass.end();
        // The command buffer must outlive its execution, so it is kept per slot. The assignment
        // replaces the one from the slot's previous use, so a slot may come round again only when
        // the GPU has finished with it; the fence signalled by the submission tells when.
        m_commands[slot] = recorder.finish();
        // Filling the member's vectors reuses their storage; a fresh SubmitOptions here would add
        // heap allocations to the figure steadyFrame reports.
        m_submit.commandBuffers.assign(1, m_commands[slot].handle());
        m_submit.waitSemaphores = waitSemaphores;
        m_submit.signalSemaphores.assign(1, frameSemaphore(slot, 0).handle());
        m_submit.signalFence = fence;
        r.graphicsQueue().submit(m_submit);
        return frameSemaphore(slot, 0).handle();
    }
    void afterRender(uint32_t) override {}

private:
    std::vector<Aurel::MeshRenderer*> m_meshRenderers;
    std::unordered_map<const Aurel::ShaderProgram*, Aurel::Render::Pipeline> m_pipelines;
    std::array<TarnGpu::CommandBuffer, kFrameSlots> m_commands;
    TarnGpu::CommandRecorderOptions m_recorderOptions;
    TarnGpu::RenderPassCommandRecorderOptions m_passOptions{
        .colorAttachments = {{.clearValue = TarnGpu::ColorClearValue::fromFloats(0.1f, 0.1f, 0.1f, 1.0f),
                              .finalLayout = TarnGpu::TextureLayout::ShaderReadOnlyOptimal}}};
    TarnGpu::MemoryBarrierOptions m_uploadBarrier{
        .memoryBarriers = {{.srcStages = TarnGpu::PipelineStageFlagBit::TransferBit,
                            .srcMask = TarnGpu::AccessFlagBit::TransferWriteBit,
                            .dstStages = TarnGpu::PipelineStageFlagBit::VertexInputBit,
                            .dstMask = TarnGpu::AccessFlagBit::VertexAttributeReadBit}}};
    TarnGpu::SubmitOptions m_submit;
};

// The device, the engine with its render aspect and the scene.
struct Fixture {
    Fixture() {
        instance = api.createInstance({.applicationName = "aurel renderer benchmark"});
        adapter = instance.adapters().front();
        device = instance.createDevice(adapter);
        engine = std::make_unique<Aurel::AspectEngine>();
        aspect = engine->registerAspect(
            std::make_unique<Aurel::RenderAspect>(Aurel::RenderDeviceDescription{adapter, &device}));

        auto root = std::make_unique<Aurel::Entity>();
        auto* program = root->addChild(std::make_unique<Aurel::SpirVShaderProgram>());
        program->vertexShader.set(std::string(AUREL_BENCHMARK_SHADER_DIR) + "/colored_triangle.vert.spv");
        program->fragmentShader.set(std::string(AUREL_BENCHMARK_SHADER_DIR) + "/colored_triangle.frag.spv");
        auto* material = root->addChild(std::make_unique<Aurel::Material>());
        material->shaderProgram.set(program);
        for (int i = 0; i < kMeshRenderers; ++i) {
            // Columns are 0.0475 apart and triangles 0.04 wide, rows 0.076 apart and triangles
            // 0.06 high, so none overlap. The last one, i = 999, is in column 39 and row 24: it
            // starts at x = 0.9025, y = 0.874 and ends at 0.9425 and 0.934, still inside -1 to 1.
            const float x = -0.95f + 1.9f * float(i % 40) / 40.0f;
            const float y = -0.95f + 1.9f * float(i / 40) / 25.0f;
            const float positions[9] = {x, y, 0.0f, x + 0.04f, y, 0.0f, x, y + 0.06f, 0.0f};
            std::vector<std::byte> bytes(sizeof(positions));
            std::memcpy(bytes.data(), positions, sizeof(positions));
            auto* mesh = root->addChild(std::make_unique<Aurel::Mesh>());
            mesh->setVertices({bytes});
            // The stride of 12 bytes is three 4-byte floats, so the 36 bytes of a mesh hold three
            // vertices.
            mesh->setVertexFormat(
                {.buffers = {{.binding = 0, .stride = 12}},
                 .attributes = {{.location = 0, .format = TarnGpu::Format::R32G32B32_SFLOAT}}});
            auto* meshRenderer = root->addChildEntity(std::make_unique<Aurel::Entity>())
                                     ->addComponent(std::make_unique<Aurel::MeshRenderer>());
            meshRenderer->mesh.set(mesh);
            meshRenderer->material.set(material);
        }
        engine->setRootEntity(std::move(root));

        auto algorithm = std::make_unique<DrawAllAlgorithm>();
        // The target shares ownership of the watcher with the fixture, which keeps its own pointer
        // so that a benchmark can change the size later.
        algorithm->renderTargets.set({Aurel::RenderTargetRef{
            .type = Aurel::RenderTargetRef::Offscreen, .extentWatcher = watcher, .layers = 1}});
        aspect->setRenderAlgorithm(std::move(algorithm));
        engine->running.set(true);
        // Every resize is announced as a warning; the figures are what counts here.
        if (auto logger = spdlog::get("renderer"))
            logger->set_level(spdlog::level::err);
    }
    ~Fixture() {
        engine.reset();
        device.waitUntilIdle();
    }

    // The memory figures come from the Vulkan device's allocator, which is reached through the
    // resource manager by the device's handle.
    TarnGpu::VulkanDevice* backend() const { return api.vulkanResourceManager()->getDevice(device.handle()); }

    // Members are destroyed in reverse order, so the device goes before the instance and the
    // instance before the API. Keep this order when adding members.
    TarnGpu::VulkanGraphicsApi api;
    TarnGpu::Instance instance;
    TarnGpu::Adapter adapter;
    TarnGpu::Device device;
    std::shared_ptr<Watcher> watcher = std::make_shared<Watcher>();
    std::unique_ptr<Aurel::AspectEngine> engine;
    Aurel::RenderAspect* aspect = nullptr;
};

// Built on the first call, so either benchmark can run alone under a filter.
Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void steadyFrame(benchmark::State& state) {
    Fixture& f = fixture();
    for (int i = 0; i < kWarmUpFrames; ++i)
        f.engine->processFrame();
    // Read after the warm-up so that its allocations are left out. The counter covers the whole
    // process, so allocations made by other threads during the loop are included.
    const std::uint64_t before = allocationCount();
    for (auto _ : state)
        f.engine->processFrame();
    const double perFrame = double(allocationCount() - before) / double(state.iterations());
    state.counters["allocs/frame"] = perFrame;
    // The inverted rate is time divided by mesh renderers drawn: a frame of 100 us would show as
    // 100 ns for each.
    state.counters["per_renderer"] =
        benchmark::Counter(double(state.iterations()) * kMeshRenderers,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    std::printf("steady frame over %d mesh renderers: %.2f heap allocations per frame\n", kMeshRenderers,
                perFrame);
}
BENCHMARK(steadyFrame)->Name("renderer/frame_1000_mesh_renderers")->Unit(benchmark::kMicrosecond);

// 1,000 frames with 20 resizes in between, the last one back to the first
// size; device memory and GPU objects must be as after the first frame.
void memoryAfterResizes(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.watcher->w = kWidth;
        f.watcher->h = kHeight;
        // The baseline is taken after 20 frames (8 + 12), at full size, so it already contains
        // what the first frames create.
        for (int i = 0; i < kWarmUpFrames + 12; ++i)
            f.engine->processFrame();
        const uint64_t bytesBefore = f.backend()->allocator->allocatedBytes();
        // This counts the device memory allocations now alive, unlike the free function
        // allocationCount, which counts calls to operator new.
        const size_t allocationsBefore = f.backend()->allocator->allocationCount();
        const auto objectsBefore = f.api.vulkanResourceManager()->liveObjectCounts();
        for (int frame = 0; frame < 1000; ++frame) {
            // Resizes fall on frames 25, 75 and so on up to 975, numbered 0 to 19. Number 0 gives
            // 1880 x 1060 and number 18 gives 1160 x 700; number 19 restores the full size,
            // leaving 25 frames at that size before the figures are compared.
            if (frame % 50 == 25) {
                const int resize = frame / 50;
                f.watcher->w = resize == 19 ? kWidth : kWidth - 40 * uint32_t(resize + 1);
                f.watcher->h = resize == 19 ? kHeight : kHeight - 20 * uint32_t(resize + 1);
            }
            f.engine->processFrame();
        }
        const uint64_t bytesAfter = f.backend()->allocator->allocatedBytes();
        const size_t allocationsAfter = f.backend()->allocator->allocationCount();
        const bool objectsEqual = f.api.vulkanResourceManager()->liveObjectCounts() == objectsBefore;
        state.counters["live_bytes_before"] = double(bytesBefore);
        state.counters["live_bytes_after"] = double(bytesAfter);
        std::printf(
            "after 1000 frames and 20 resizes: %llu live bytes in %zu allocations (first frame: %llu in "
            "%zu); GPU object counts %s\n",
            static_cast<unsigned long long>(bytesAfter), allocationsAfter,
            static_cast<unsigned long long>(bytesBefore), allocationsBefore,
            objectsEqual ? "unchanged" : "CHANGED");
        // The test is for equality, so a drop in memory or objects fails the run just as growth
        // does.
        if (bytesAfter != bytesBefore || allocationsAfter != allocationsBefore || !objectsEqual)
            state.SkipWithError("device memory or GPU objects grew over the resizes");
    }
}
// One iteration already contains the 1,000 frames, so the count is fixed instead of being raised
// until the timing is stable.
BENCHMARK(memoryAfterResizes)
    ->Name("renderer/memory_after_1000_frames_20_resizes")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

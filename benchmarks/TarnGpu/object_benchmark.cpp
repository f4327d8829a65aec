// Costs of the GPU layer's own bookkeeping around the driver on lavapipe:
// creating and deleting objects, and recording a render pass. Compare runs of
// two builds made back to back on one machine, as ratios, not as times.

#include "TarnGpu/device.h"
#include "TarnGpu/instance.h"
#include "TarnGpu/vulkan/vulkan_graphics_api.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace TarnGpu;

struct Gpu {
    Gpu() {
        api = std::make_unique<VulkanGraphicsApi>();
        instance = api->createInstance({.applicationName = "TarnGpu benchmark"});
        const auto adapters = instance.adapters();
        if (adapters.empty())
            return;
        device = instance.createDevice(adapters.front(), {.requestedFeatures = adapters.front().features()});
        if (!device.isValid())
            return;
        queue = device.queues().front();
        target = device.createTexture({.format = Format::R8G8B8A8_UNORM,
                                       .extent = {64, 64, 1},
                                       .usage = TextureUsageFlagBits::ColorAttachmentBit});
        view = target.createView();
    }
    ~Gpu() {
        view = {};
        target = {};
        device = {};
        instance = {};
    }

    std::unique_ptr<VulkanGraphicsApi> api;
    Instance instance;
    Device device;
    Queue queue;
    Texture target;
    TextureView view;
};

Gpu& gpu() {
    static Gpu instance;
    return instance;
}

void BM_CreateDeleteBuffer(benchmark::State& state) {
    Gpu& g = gpu();
    if (!g.device.isValid())
        return state.SkipWithError("no Vulkan device");
    for (auto _ : state) {
        Buffer buffer = g.device.createBuffer({.size = 256,
                                               .usage = BufferUsageFlagBits::UniformBufferBit,
                                               .memoryUsage = MemoryUsage::CpuToGpu});
        benchmark::DoNotOptimize(buffer.handle());
    }
}
BENCHMARK(BM_CreateDeleteBuffer);

void BM_CreateDeleteSampler(benchmark::State& state) {
    Gpu& g = gpu();
    if (!g.device.isValid())
        return state.SkipWithError("no Vulkan device");
    for (auto _ : state) {
        Sampler sampler = g.device.createSampler();
        benchmark::DoNotOptimize(sampler.handle());
    }
}
BENCHMARK(BM_CreateDeleteSampler);

// One command recorder per iteration with a render pass of `range(0)` draws,
// each with its viewport and scissor, as a frame records them; not submitted.
void BM_RecordRenderPass(benchmark::State& state) {
    Gpu& g = gpu();
    if (!g.device.isValid())
        return state.SkipWithError("no Vulkan device");
    const RenderPassCommandRecorderOptions options{
        .colorAttachments = {{.view = g.view, .finalLayout = TextureLayout::ColorAttachmentOptimal}}};
    for (auto _ : state) {
        CommandRecorder recorder = g.device.createCommandRecorder();
        RenderPassCommandRecorder pass = recorder.beginRenderPass(options);
        for (int64_t i = 0; i < state.range(0); ++i) {
            pass.setViewport({.width = 64.0f, .height = 64.0f});
            pass.setScissor({.extent = {64, 64}});
            pass.draw(DrawCommand{.vertexCount = 3});
        }
        pass.end();
        CommandBuffer commands = recorder.finish();
        benchmark::DoNotOptimize(commands.handle());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecordRenderPass)->Arg(16)->Arg(512);

} // namespace

BENCHMARK_MAIN();

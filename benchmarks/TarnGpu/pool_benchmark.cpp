// Costs on the frame path of the GPU layer that involve no driver: resolving
// handles in a pool and sub-allocating device memory ranges.

#include "TarnGpu/pool.h"
#include "TarnGpu/vulkan/block_suballocator.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace {

struct Object_t;
struct Object {
    uint64_t payload[8];
};

void BM_PoolGet(benchmark::State& state) {
    TarnGpu::Pool<Object, Object_t> pool;
    std::vector<TarnGpu::Handle<Object_t>> handles;
    for (int64_t i = 0; i < state.range(0); ++i)
        handles.push_back(pool.emplace(Object{}));
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pool.get(handles[next]));
        next = next + 1 == handles.size() ? 0 : next + 1;
    }
}
BENCHMARK(BM_PoolGet)->Arg(64)->Arg(4096);

void BM_PoolEmplaceRemove(benchmark::State& state) {
    TarnGpu::Pool<Object, Object_t> pool;
    std::vector<TarnGpu::Handle<Object_t>> handles;
    for (int i = 0; i < 1024; ++i)
        handles.push_back(pool.emplace(Object{}));
    size_t next = 0;
    for (auto _ : state) {
        pool.remove(handles[next]);
        handles[next] = pool.emplace(Object{});
        next = (next + 1) % handles.size();
    }
}
BENCHMARK(BM_PoolEmplaceRemove);

// A steady state of uniform-buffer sized allocations with churn, as a frame
// of the renderer makes them.
void BM_SuballocatorChurn(benchmark::State& state) {
    TarnGpu::BlockSuballocator block(64ull << 20, 1024);
    std::mt19937 random(3);
    std::vector<uint64_t> live;
    for (int64_t i = 0; i < state.range(0); ++i)
        if (auto offset = block.allocate(256 + random() % 4096, 256, i % 4 != 0))
            live.push_back(*offset);
    size_t next = 0;
    for (auto _ : state) {
        block.free(live[next]);
        const auto offset = block.allocate(256 + random() % 4096, 256, next % 4 != 0);
        live[next] = offset.value_or(0);
        next = (next + 1) % live.size();
    }
}
BENCHMARK(BM_SuballocatorChurn)->Arg(100)->Arg(2000);

// Start-up and unloading of a model made of many small meshes: N vertex and
// index buffers of a few dozen to a few thousand bytes at the alignments
// drivers ask of them, then all freed, in the order they came (as a model's
// meshes go) or shuffled. The time per range should not grow with N: compare
// N = 100,000 against N = 10,000 in the same run. Shuffled, the tree nodes
// each free visits miss the caches once the block holds ~100,000 ranges, so
// expect that row to grow by the memory's latency too.
void BM_SuballocatorManySmallBuffers(benchmark::State& state) {
    constexpr uint64_t kAlignments[] = {4, 16, 64, 256};
    const auto count = static_cast<size_t>(state.range(0));
    const bool shuffled = state.range(1) != 0;
    std::mt19937 random(7);
    struct Request {
        uint64_t size;
        uint64_t alignment;
    };
    std::vector<Request> requests(count);
    for (auto& request : requests)
        request = {12 + random() % (random() % 8 == 0 ? 4000 : 300), kAlignments[random() % 4]};
    std::vector<size_t> freeOrder(count);
    for (size_t i = 0; i < count; ++i)
        freeOrder[i] = i;
    if (shuffled)
        std::shuffle(freeOrder.begin(), freeOrder.end(), random);
    std::vector<uint64_t> offsets(count);

    for (auto _ : state) {
        TarnGpu::BlockSuballocator block(1ull << 30, 1024);
        for (size_t i = 0; i < count; ++i) {
            const auto offset = block.allocate(requests[i].size, requests[i].alignment, true);
            if (!offset) {
                state.SkipWithError("the block ran out of space");
                return;
            }
            offsets[i] = *offset;
        }
        for (const size_t i : freeOrder)
            block.free(offsets[i]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SuballocatorManySmallBuffers)
    ->ArgNames({"ranges", "shuffled"})
    ->ArgsProduct({{10'000, 100'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

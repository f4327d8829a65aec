// Costs on the frame path of the GPU layer that involve no driver: resolving
// handles in a pool and sub-allocating device memory ranges.

#include "TarnGpu/pool.h"
#include "TarnGpu/vulkan/block_suballocator.h"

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

} // namespace

BENCHMARK_MAIN();

// The renderer's per-thread contexts, reached from the task executor's workers
// at once. Also runs under ThreadSanitizer in scripts/test's sanitizer stage,
// which is where a context shared between two workers, or a lookup racing
// with the growth of the context table, shows.
#include "Aurel/core/task_executor.h"
#include "Aurel/render/renderer.h"
#include "renderer_fixture.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

namespace {

class RenderThreadContextTest : public aurel_test::RendererTest {
protected:
    // A buffer the test reads back, for `count` values of 32 bits.
    TarnGpu::Buffer uploadTarget(uint32_t count) {
        return device.createBuffer({.label = "upload target",
                                    .size = count * sizeof(uint32_t),
                                    .usage = TarnGpu::BufferUsageFlagBits::TransferDstBit,
                                    .memoryUsage = TarnGpu::MemoryUsage::GpuToCpu});
    }
    // Schedules `value` into value `index` of `target`.
    void scheduleValue(const TarnGpu::Buffer& target, std::size_t index, uint32_t value) {
        std::vector<std::byte> data(sizeof(value));
        std::memcpy(data.data(), &value, sizeof(value));
        renderer().scheduleBufferUpload(target.handle(), index * sizeof(value), std::move(data));
    }
};

TEST_F(RenderThreadContextTest, UploadsScheduledFromEveryWorkerAtOnceAllArrive) {
    constexpr uint32_t kUploads = 2048;
    TarnGpu::Buffer target = uploadTarget(kUploads);
    ASSERT_TRUE(target.isValid());
    Aurel::Renderer& r = renderer();
    Aurel::TaskExecutor& executor = Aurel::TaskExecutor::instance();

    std::mutex seenLock;
    std::set<int> workers;
    // The first calls hold on until a second worker has joined in: on their
    // own, the cheap calls below would all run on whichever thread came first.
    const size_t wanted = std::min(2u, executor.workerCount());
    std::atomic<size_t> joined{0};
    executor.parallelFor(kUploads, [&](std::size_t i) {
        {
            std::lock_guard lock(seenLock);
            if (workers.insert(executor.currentWorkerIndex()).second)
                ++joined;
        }
        while (joined.load() < wanted)
            std::this_thread::yield();
        // Every worker's first call makes its context while others look theirs up.
        scheduleValue(target, i, 0xA5000000u | uint32_t(i));
        EXPECT_EQ(&r.resourceDeleter(), &r.threadContext().deleter);
    });
    EXPECT_GE(workers.size(), wanted);
    for (int worker : workers) {
        EXPECT_GE(worker, 0);
        EXPECT_LT(worker, int(executor.workerCount()));
    }
    ASSERT_TRUE(r.hasPendingUploads());

    submitAndWait([&](TarnGpu::CommandRecorder& recorder) { r.recordPendingUploads(recorder); });
    EXPECT_FALSE(r.hasPendingUploads());

    const auto* values = static_cast<const uint32_t*>(target.map());
    target.invalidate();
    for (uint32_t i = 0; i < kUploads; ++i)
        ASSERT_EQ(values[i], 0xA5000000u | i) << "upload " << i << " of " << workers.size() << " workers";
    target.unmap();
}

} // namespace

namespace {

// Threads that are no workers of the executor (a loader, say) schedule
// uploads at the same time as each other: each gets a context of its own,
// neither the slot of the thread that calls into the executor nor a worker's,
// and every upload arrives.
TEST_F(RenderThreadContextTest, UploadsScheduledFromThreadsOutsideTheExecutorAtOnceAllArrive) {
    constexpr uint32_t kThreads = 3;
    constexpr uint32_t kUploadsPerThread = 512;
    constexpr uint32_t kUploads = kThreads * kUploadsPerThread;
    TarnGpu::Buffer target = uploadTarget(kUploads);
    ASSERT_TRUE(target.isValid());
    Aurel::Renderer& r = renderer();
    const Aurel::Render::RenderThreadContext* own = &r.threadContext();

    std::array<const Aurel::Render::RenderThreadContext*, kThreads> contexts{};
    std::atomic<uint32_t> ready{0};
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // All start together, so that their first calls make their
            // contexts while the others look theirs up.
            ++ready;
            while (ready.load() < kThreads)
                std::this_thread::yield();
            for (uint32_t i = t * kUploadsPerThread; i < (t + 1) * kUploadsPerThread; ++i)
                scheduleValue(target, i, 0x5A000000u | i);
            contexts[t] = &r.threadContext();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (uint32_t t = 0; t < kThreads; ++t) {
        EXPECT_NE(contexts[t], own) << "thread " << t << " shares the executor caller's context";
        for (uint32_t u = 0; u < t; ++u)
            EXPECT_NE(contexts[t], contexts[u]) << "threads " << u << " and " << t;
    }
    EXPECT_EQ(&r.threadContext(), own) << "the renderer's own thread keeps its context";

    submitAndWait([&](TarnGpu::CommandRecorder& recorder) { r.recordPendingUploads(recorder); });
    EXPECT_FALSE(r.hasPendingUploads());
    const auto* values = static_cast<const uint32_t*>(target.map());
    target.invalidate();
    for (uint32_t i = 0; i < kUploads; ++i)
        ASSERT_EQ(values[i], 0x5A000000u | i) << "upload " << i;
    target.unmap();
}

} // namespace

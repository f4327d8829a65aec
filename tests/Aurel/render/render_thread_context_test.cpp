// The renderer's per-thread contexts, reached from the task executor's workers
// at once. Also runs under ThreadSanitizer in scripts/test's sanitizer stage,
// which is where a context shared between two workers, or a lookup racing
// with the growth of the context table, shows.
#include "Aurel/render/renderer.h"
#include "Aurel/core/task_executor.h"
#include "renderer_fixture.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

namespace {

class RenderThreadContextTest : public aurel_test::RendererTest {};

TEST_F(RenderThreadContextTest, UploadsScheduledFromEveryWorkerAtOnceAllArrive) {
    using TarnGpu::BufferUsageFlagBits;
    constexpr uint32_t kUploads = 2048;
    TarnGpu::Buffer target = device.createBuffer({.label = "upload target",
                                                  .size = kUploads * sizeof(uint32_t),
                                                  .usage = BufferUsageFlagBits::TransferDstBit,
                                                  .memoryUsage = TarnGpu::MemoryUsage::GpuToCpu});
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
        const uint32_t value = 0xA5000000u | uint32_t(i);
        std::vector<std::byte> data(sizeof(value));
        std::memcpy(data.data(), &value, sizeof(value));
        // Every worker's first call makes its context while others look theirs up.
        r.scheduleBufferUpload(target.handle(), i * sizeof(value), std::move(data));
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

#include "Aurel/core/aspect_engine.h"
#include "Aurel/core/task_executor.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

using Aurel::TaskExecutor;

// Also runs under ThreadSanitizer in the sanitizer stage.

namespace {

// The threads of this process, as the kernel lists them.
std::size_t threadCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

} // namespace

// First in this program, before any executor has run work, so that the
// process has no worker threads yet to hide new ones.
TEST(TaskExecutorTest, StartsNoThreadsUntilWorkIsHandedOver) {
    const std::size_t threadsBefore = threadCount();
    TaskExecutor& shared = TaskExecutor::instance();
    TaskExecutor executor(4);
    // What the renderer asks on every frame to find its per-thread context.
    EXPECT_LT(shared.currentWorkerIndex(), 0);
    EXPECT_LT(executor.currentWorkerIndex(), 0);
    EXPECT_FALSE(shared.isStarted());
    EXPECT_FALSE(executor.isStarted());
    EXPECT_EQ(threadCount(), threadsBefore);

    std::atomic<int> calls{0};
    executor.parallelFor(100, [&](std::size_t) { ++calls; });
    EXPECT_EQ(calls.load(), 100);
    EXPECT_TRUE(executor.isStarted());
    EXPECT_FALSE(shared.isStarted());
}

TEST(TaskExecutorTest, TheProcessWideExecutorHasOneWorkerPerHardwareThread) {
    TaskExecutor& executor = TaskExecutor::instance();
    EXPECT_EQ(&executor, &Aurel::AspectEngine::taskExecutor());
    EXPECT_EQ(executor.workerCount(), std::max(1u, std::thread::hardware_concurrency()));
}

TEST(TaskExecutorTest, ParallelForCallsTheBodyOnceForEveryIndex) {
    TaskExecutor executor(4);
    constexpr std::size_t kCount = 10'000;
    std::vector<int> hits(kCount, 0);
    executor.parallelFor(kCount, [&](std::size_t i) { hits[i] += 1; });
    for (std::size_t i = 0; i < kCount; ++i) {
        ASSERT_EQ(hits[i], 1) << i;
    }
    executor.parallelFor(0, [&](std::size_t) { FAIL(); });
}

TEST(TaskExecutorTest, WorkerIndicesAreInRangeInsideAndNegativeOutside) {
    TaskExecutor executor(4);
    TaskExecutor other(2);
    EXPECT_LT(executor.currentWorkerIndex(), 0);

    std::vector<int> indices(2'000, -100);
    executor.parallelFor(indices.size(), [&](std::size_t i) {
        indices[i] = executor.currentWorkerIndex();
        // A thread working for one executor is none of the other's.
        if (other.currentWorkerIndex() >= 0) {
            indices[i] = -200;
        }
    });
    for (int index : indices) {
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 4);
    }
    int inside = -1;
    executor.execute([&] { inside = executor.currentWorkerIndex(); });
    EXPECT_GE(inside, 0);
    EXPECT_LT(executor.currentWorkerIndex(), 0);

    // A thread of its own is not a worker.
    int fromThread = 0;
    std::thread([&] { fromThread = executor.currentWorkerIndex(); }).join();
    EXPECT_LT(fromThread, 0);
}

TEST(TaskExecutorTest, AnErrorInTheBodyReachesTheCaller) {
    TaskExecutor executor(2);
    std::atomic<int> calls{0};
    EXPECT_THROW(executor.parallelFor(1'000,
                                      [&](std::size_t i) {
                                          ++calls;
                                          if (i == 500) {
                                              throw std::runtime_error("body failed");
                                          }
                                      }),
                 std::runtime_error);
    EXPECT_GE(calls.load(), 1);

    // The executor keeps working afterwards.
    std::atomic<int> after{0};
    executor.parallelFor(100, [&](std::size_t) { ++after; });
    EXPECT_EQ(after.load(), 100);
}

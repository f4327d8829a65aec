#include "Aurel/core/aspect_engine.h"
#include "Aurel/core/task_executor.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

using Aurel::TaskExecutor;

// Also runs under ThreadSanitizer in the sanitizer stage.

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

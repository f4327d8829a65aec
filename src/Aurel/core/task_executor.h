#pragma once

#include "Aurel/core/function_ref.h"

#include <cstddef>
#include <memory>

namespace Aurel {

// The engine's pool of worker threads, one per hardware thread. Work handed
// to it runs on the workers and on the calling thread, and every call returns
// only when all of its work is done. The threads start with the first work
// handed over, so a program that never spreads work runs none. Backed by a
// oneTBB task arena; nothing outside this file sees TBB.
class TaskExecutor {
public:
    // The process-wide executor, created on first request and released at exit.
    static TaskExecutor& instance();

    explicit TaskExecutor(unsigned workerCount);
    ~TaskExecutor();

    TaskExecutor(const TaskExecutor&) = delete;
    TaskExecutor& operator=(const TaskExecutor&) = delete;

    // How many threads may work at once; worker indices are below this.
    unsigned workerCount() const noexcept;

    // Whether work was ever handed over, which starts the threads.
    bool isStarted() const noexcept;

    // Runs `work` inside the executor, so that what it spreads runs on the
    // executor's threads.
    void execute(FunctionRef<void()> work);

    // Calls body(i) for every i in [0, count), spread over the threads. An
    // exception thrown by the body reaches the caller once the others stopped.
    void parallelFor(std::size_t count, FunctionRef<void(std::size_t)> body);

    // The index of the calling thread among this executor's threads, in
    // [0, workerCount()); negative on a thread that is not working for it
    // (per-thread contexts then use slot 0).
    int currentWorkerIndex() const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Aurel

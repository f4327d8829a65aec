/*
 * Runs work inside a task arena of a fixed size and lets code ask which of the executor's threads
 * it is on. An observer tied to the arena writes the owning executor into a thread-local pointer
 * as a thread enters and takes it out as the thread leaves. The index query compares that pointer
 * with itself before it asks TBB for a slot number.
 */
#include "Aurel/task_executor.h"

#include <algorithm>
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_scheduler_observer.h>
#include <optional>
#include <thread>

namespace Aurel {

namespace {

// Which executor the calling thread is working for right now, if any.
thread_local const TaskExecutor* t_currentExecutor = nullptr;

} // namespace

struct TaskExecutor::Impl {
    // Marks threads as ours while they are inside our arena, so that a thread
    // busy in some other arena is not mistaken for one of our workers.
    class Observer : public tbb::task_scheduler_observer {
    public:
        Observer(tbb::task_arena& arena, const TaskExecutor* owner)
            : tbb::task_scheduler_observer(arena)
            , m_owner(owner) {
            // Switched on last, since callbacks may come at once and read m_owner.
            observe(true);
        }
        ~Observer() override { observe(false); }

        void on_scheduler_entry(bool) override { t_currentExecutor = m_owner; }
        void on_scheduler_exit(bool) override {
            // Leaves a mark that another executor has set on this thread meanwhile.
            if (t_currentExecutor == m_owner) {
                t_currentExecutor = nullptr;
            }
        }

    private:
        const TaskExecutor* m_owner;
    };

    Impl(unsigned workers, const TaskExecutor* owner)
        : workerCount(workers)
        , arena(static_cast<int>(workers)) {
        arena.initialize();
        observer.emplace(arena, owner);
    }

    unsigned workerCount;
    tbb::task_arena arena;
    // Goes before the arena it observes.
    std::optional<Observer> observer;
};

TaskExecutor& TaskExecutor::instance() {
    // hardware_concurrency() may return 0 when the count is unknown.
    static TaskExecutor executor(std::max(1u, std::thread::hardware_concurrency()));
    return executor;
}

TaskExecutor::TaskExecutor(unsigned workerCount)
    : m_impl(std::make_unique<Impl>(std::max(1u, workerCount), this)) {}

TaskExecutor::~TaskExecutor() = default;

unsigned TaskExecutor::workerCount() const noexcept {
    return m_impl->workerCount;
}

void TaskExecutor::execute(FunctionRef<void()> work) {
    // Blocks until the work is done, so capturing the reference is enough.
    m_impl->arena.execute([&work] { work(); });
}

// Returns once every index in [0, count) is done; bodies may run concurrently and in any order,
// and a count of 0 calls none.
void TaskExecutor::parallelFor(std::size_t count, FunctionRef<void(std::size_t)> body) {
    m_impl->arena.execute([count, &body] {
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count),
                          [&body](const tbb::blocked_range<std::size_t>& range) {
                              for (std::size_t i = range.begin(); i != range.end(); ++i) {
                                  body(i);
                              }
                          });
    });
}

int TaskExecutor::currentWorkerIndex() const noexcept {
    if (t_currentExecutor != this) {
        return -1;
    }
    const int index = tbb::this_task_arena::current_thread_index();
    // With 4 workers the result is 0 to 3, or -1, so it can index per-worker arrays.
    return index >= 0 && static_cast<unsigned>(index) < m_impl->workerCount ? index : -1;
}

} // namespace Aurel

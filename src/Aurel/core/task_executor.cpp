#include "Aurel/core/task_executor.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_scheduler_observer.h>
#include <optional>
#include <thread>

#if AUREL_TSAN_ANNOTATIONS
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace Aurel {

namespace {

// Which executor the calling thread is working for right now, if any.
thread_local const TaskExecutor* t_currentExecutor = nullptr;

// ThreadSanitizer cannot see the synchronisation inside oneTBB (the library
// is not instrumented, and under TSAN this file is not either), so the two
// orderings the executor guarantees are stated to it here: what the caller
// did before handing work over happens before the work, and all the work
// happens before the call returns. Work items among themselves stay
// unordered, so races between them are still reported.
class HandOver {
public:
    HandOver() { release(&m_submitted); }
    ~HandOver() { acquire(&m_finished); }

    // Brackets one piece of work on whichever thread runs it.
    class Work {
    public:
        explicit Work(HandOver& handOver)
            : m_handOver(handOver) {
            acquire(&m_handOver.m_submitted);
        }
        ~Work() { release(&m_handOver.m_finished); }

    private:
        HandOver& m_handOver;
    };

private:
#if AUREL_TSAN_ANNOTATIONS
    static void acquire(void* address) {
        __tsan_acquire(address);
    }
    static void release(void* address) {
        __tsan_release(address);
    }
#else
    static void acquire(void*) {}
    static void release(void*) {}
#endif

    char m_submitted = 0;
    char m_finished = 0;
};

} // namespace

struct TaskExecutor::Impl {
    // Marks threads as ours while they are inside our arena, so that a thread
    // busy in some other arena is not mistaken for one of our workers.
    class Observer : public tbb::task_scheduler_observer {
    public:
        Observer(tbb::task_arena& arena, const TaskExecutor* owner)
            : tbb::task_scheduler_observer(arena)
            , m_owner(owner) {
            observe(true);
        }
        ~Observer() override { observe(false); }

        void on_scheduler_entry(bool) override { t_currentExecutor = m_owner; }
        void on_scheduler_exit(bool) override {
            if (t_currentExecutor == m_owner) {
                t_currentExecutor = nullptr;
            }
        }

    private:
        const TaskExecutor* m_owner;
    };

    Impl(unsigned workers, const TaskExecutor* owner)
        : workerCount(workers)
        , owner(owner) {}

    // The arena and its threads come with the first work: an executor that
    // is only asked which worker is calling never starts any.
    tbb::task_arena& startedArena() {
        std::call_once(startOnce, [this] {
            arena.emplace(static_cast<int>(workerCount));
            arena->initialize();
            observer.emplace(*arena, owner);
            started.store(true, std::memory_order_release);
        });
        return *arena;
    }

    unsigned workerCount;
    const TaskExecutor* owner;
    std::once_flag startOnce;
    std::atomic<bool> started{false};
    std::optional<tbb::task_arena> arena;
    // Goes before the arena it observes.
    std::optional<Observer> observer;
};

TaskExecutor& TaskExecutor::instance() {
    static TaskExecutor executor(std::max(1u, std::thread::hardware_concurrency()));
    return executor;
}

TaskExecutor::TaskExecutor(unsigned workerCount)
    : m_impl(std::make_unique<Impl>(std::max(1u, workerCount), this)) {}

TaskExecutor::~TaskExecutor() = default;

unsigned TaskExecutor::workerCount() const noexcept {
    return m_impl->workerCount;
}

bool TaskExecutor::isStarted() const noexcept {
    return m_impl->started.load(std::memory_order_acquire);
}

void TaskExecutor::execute(FunctionRef<void()> work) {
    HandOver handOver;
    m_impl->startedArena().execute([&work, &handOver] {
        HandOver::Work bracket(handOver);
        work();
    });
}

void TaskExecutor::parallelFor(std::size_t count, FunctionRef<void(std::size_t)> body) {
    HandOver handOver;
    m_impl->startedArena().execute([count, &body, &handOver] {
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count),
                          [&body, &handOver](const tbb::blocked_range<std::size_t>& range) {
                              HandOver::Work bracket(handOver);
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
    return index >= 0 && static_cast<unsigned>(index) < m_impl->workerCount ? index : -1;
}

} // namespace Aurel

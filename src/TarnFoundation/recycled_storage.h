#pragma once

#include <atomic>
#include <cstddef>
#include <new>

namespace TarnFoundation {

// Heap storage for objects of a type that a loop makes and destroys once per
// turn, such as the update events an engine posts to itself: the last one
// freed is kept and handed to the next, so a steady loop does not go to the
// heap for them. A type opts in by forwarding its class operator new and
// delete here; objects of derived types, which are larger, take the plain
// heap. Thread-safe: events are posted from any thread.
template <typename T>
class RecycledStorage {
public:
    static void* allocate(std::size_t size) {
        if (size == sizeof(T)) {
            if (void* spare = s_spare.exchange(nullptr, std::memory_order_acquire)) {
                return spare;
            }
        }
        return ::operator new(size);
    }

    static void release(void* storage, std::size_t size) noexcept {
        if (size == sizeof(T)) {
            void* empty = nullptr;
            if (s_spare.compare_exchange_strong(empty, storage, std::memory_order_release,
                                                std::memory_order_relaxed)) {
                return;
            }
        }
        ::operator delete(storage);
    }

private:
    // One is enough: the loop makes the next object while the current one
    // is still alive and frees it right after, so the two alternate.
    inline static std::atomic<void*> s_spare{nullptr};
};

} // namespace TarnFoundation

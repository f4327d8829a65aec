#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

namespace TarnGpu {

// Backend objects given up while the GPU may still use them, each with the
// submission serial that was current when it was given up. An object goes once
// every submission up to its serial is known to be complete. One queue per
// kind; kinds are released in the order they are listed, so dependants can be
// listed before what they depend on.
template <typename... Kinds>
class DeletionQueue {
public:
    template <typename T>
    void push(uint64_t serial, T&& object) {
        std::get<std::vector<Entry<std::remove_cvref_t<T>>>>(m_entries).push_back(
            {serial, std::forward<T>(object)});
    }

    // Calls `destroy(object)` for every object whose serial is at most
    // `completed`, oldest first. The vectors keep their capacity, so a steady
    // frame allocates nothing here.
    template <typename Destroy>
    void release(uint64_t completed, Destroy&& destroy) {
        std::apply([&](auto&... queues) { (releaseFrom(queues, completed, destroy), ...); }, m_entries);
    }

    size_t size() const noexcept {
        return std::apply([](const auto&... queues) { return (size_t(0) + ... + queues.size()); }, m_entries);
    }
    bool empty() const noexcept { return size() == 0; }

private:
    template <typename T>
    struct Entry {
        uint64_t serial;
        T object;
    };

    template <typename T, typename Destroy>
    static void releaseFrom(std::vector<Entry<T>>& queue, uint64_t completed, Destroy& destroy) {
        size_t done = 0;
        // Serials only grow, so the released entries are a prefix.
        while (done < queue.size() && queue[done].serial <= completed)
            destroy(queue[done++].object);
        if (done > 0)
            queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(done));
    }

    std::tuple<std::vector<Entry<Kinds>>...> m_entries;
};

} // namespace TarnGpu

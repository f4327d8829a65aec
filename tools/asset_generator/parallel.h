// Row-parallel loops. Every row is computed independently, so the result does
// not depend on how rows are spread over threads.
#pragma once

#include <algorithm>
#include <thread>
#include <vector>

namespace assetgen {

template <typename RowFunction>
void parallelRows(int rows, RowFunction fn) {
    unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([=] {
            for (int y = int(t); y < rows; y += int(threads))
                fn(y);
        });
    for (auto& th : pool)
        th.join();
}

} // namespace assetgen

#pragma once

#include <array>
#include <chrono>
#include <cstdint>

namespace Aurel::Render {

// How long the render algorithm took per frame, on the CPU.
struct FrameStatistics {
    std::chrono::nanoseconds updateDuration{0};
    std::chrono::nanoseconds renderDuration{0};

    friend bool operator==(const FrameStatistics&, const FrameStatistics&) = default;
};

// The durations of the last ten frames, and their averages.
class FrameStatisticsRing {
public:
    static constexpr uint32_t kFrames = 10;

    // Replaces the oldest frame once ten are held.
    void record(const FrameStatistics& frame) noexcept;

    // Over the frames recorded so far (at most the last ten); zero before
    // the first.
    FrameStatistics average() const noexcept;

    uint32_t frameCount() const noexcept { return m_count; }

private:
    std::array<FrameStatistics, kFrames> m_frames{};
    uint32_t m_next = 0;
    uint32_t m_count = 0;
};

} // namespace Aurel::Render

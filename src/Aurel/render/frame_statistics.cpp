/*
 * Keeps a ring of frame durations: recording overwrites the slot at the write position, and
 * averaging sums the filled slots.
 */
#include "Aurel/render/frame_statistics.h"

namespace Aurel::Render {

void FrameStatisticsRing::record(const FrameStatistics& frame) noexcept {
    m_frames[m_next] = frame;
    m_next = (m_next + 1) % kFrames;
    if (m_count < kFrames)
        ++m_count;
}

FrameStatistics FrameStatisticsRing::average() const noexcept {
    if (m_count == 0)
        return {};
    FrameStatistics sum;
    // Slots fill from index 0, so before the first wrap exactly the first m_count hold frames.
    for (uint32_t i = 0; i < m_count; ++i) {
        sum.updateDuration += m_frames[i].updateDuration;
        sum.renderDuration += m_frames[i].renderDuration;
    }
    return {sum.updateDuration / m_count, sum.renderDuration / m_count};
}

} // namespace Aurel::Render

/*
 * Checks that the ring averages update and render durations separately, over at most the ten
 * latest frames.
 */
#include "Aurel/render/frame_statistics.h"

#include <gtest/gtest.h>

namespace {

using Aurel::Render::FrameStatistics;
using Aurel::Render::FrameStatisticsRing;
using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(FrameStatistics, AveragesOverTheFramesSoFarThenOverTheLastTen) {
    FrameStatisticsRing ring;
    // An empty ring must give the default value, not divide by a zero count.
    EXPECT_EQ(ring.average(), FrameStatistics{});
    ring.record({milliseconds(2), milliseconds(10)});
    ring.record({milliseconds(4), milliseconds(20)});
    EXPECT_EQ(ring.average(), (FrameStatistics{milliseconds(3), milliseconds(15)}));

    // Eight more frames of 1 ms fill the ring; the eleventh pushes out the first.
    for (int i = 0; i < 8; ++i)
        ring.record({milliseconds(1), milliseconds(1)});
    EXPECT_EQ(ring.frameCount(), 10u);
    // 2 + 4 + 8 × 1 = 14 ms over ten frames.
    EXPECT_EQ(ring.average().updateDuration, microseconds(1400));
    ring.record({milliseconds(12), milliseconds(1)});
    // Without the first frame, updates sum to 4 + 8 + 12 = 24 ms and renders to 20 + 8 + 1 = 29
    // ms.
    EXPECT_EQ(ring.average().updateDuration, microseconds(2400));
    EXPECT_EQ(ring.average().renderDuration, microseconds(2900));
    EXPECT_EQ(ring.frameCount(), 10u);
}

} // namespace

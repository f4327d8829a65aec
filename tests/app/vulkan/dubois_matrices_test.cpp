// The shared shell cannot include engine headers, so the Qt 3D program's
// composition keeps its own copy of Dubois's matrices; the engine's is the
// one both programs must show. The same numbers give the same anaglyph
// through the same glasses.
#include "Aurel/stereo/dubois_matrices.h"
#include "common/stereo_output.h"

#include <gtest/gtest.h>

TEST(DuboisMatrices, TheShellsCopyIsTheEngines) {
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(kDuboisLeft[i], Aurel::Render::kDuboisLeft[i]) << "left, element " << i;
        EXPECT_EQ(kDuboisRight[i], Aurel::Render::kDuboisRight[i]) << "right, element " << i;
        EXPECT_EQ(kDuboisGreenMagentaLeft[i], Aurel::Render::kDuboisGreenMagentaLeft[i])
            << "green/magenta " << i;
        EXPECT_EQ(kDuboisGreenMagentaRight[i], Aurel::Render::kDuboisGreenMagentaRight[i])
            << "green/magenta " << i;
        EXPECT_EQ(kDuboisAmberBlueLeft[i], Aurel::Render::kDuboisAmberBlueLeft[i]) << "amber/blue " << i;
        EXPECT_EQ(kDuboisAmberBlueRight[i], Aurel::Render::kDuboisAmberBlueRight[i]) << "amber/blue " << i;
    }
}

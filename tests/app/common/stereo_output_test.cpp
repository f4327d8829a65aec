// Output names, the cycle of the output shortcut, and the reference maths of
// the composed outputs.
#include "common/stereo_output.h"

#include <gtest/gtest.h>
#include <set>

TEST(StereoOutputNames, EveryOutputRoundTripsThroughItsName) {
    std::set<QString> names;
    for (StereoOutput output : kStereoOutputCycle) {
        const QString name = stereoOutputName(output);
        EXPECT_EQ(stereoOutputFromName(name), output) << name.toStdString();
        EXPECT_FALSE(stereoOutputTitle(output).isEmpty());
        names.insert(name);
    }
    EXPECT_EQ(names.size(), kStereoOutputCycle.size()) << "names must differ";
    EXPECT_EQ(stereoOutputNames(),
              QStringList({"side-by-side", "side-by-side-full", "top-bottom", "top-bottom-full",
                           "row-interleaved", "column-interleaved", "checkerboard", "anaglyph",
                           "anaglyph-dubois", "anaglyph-green-magenta", "anaglyph-amber-blue", "left-eye",
                           "right-eye", "quad-buffer"}));
    for (const char* unknown : {"", "Side-by-side", "anaglyph ", "sbs", "dubois"})
        EXPECT_FALSE(stereoOutputFromName(QString::fromLatin1(unknown))) << unknown;
}

TEST(StereoOutputCycle, VisitsEveryOutputOnceAndSkipsQuadBufferWithoutStereoBuffers) {
    for (bool quadBuffer : {false, true}) {
        std::set<StereoOutput> seen;
        StereoOutput output = StereoOutput::SideBySide;
        for (std::size_t i = 0; i < kStereoOutputCycle.size(); ++i) {
            seen.insert(output);
            output = nextStereoOutput(output, quadBuffer);
            if (!quadBuffer) {
                EXPECT_NE(output, StereoOutput::QuadBuffer);
            }
        }
        EXPECT_EQ(seen.size(), kStereoOutputCycle.size() - (quadBuffer ? 0 : 1));
        EXPECT_EQ(nextStereoOutput(StereoOutput::SideBySide, quadBuffer), StereoOutput::SideBySideFull);
        EXPECT_EQ(nextStereoOutput(StereoOutput::RightEye, quadBuffer),
                  quadBuffer ? StereoOutput::QuadBuffer : StereoOutput::SideBySide);
    }
    // Leaving quad-buffered stereo (the display lost its stereo buffers) goes on at the start.
    EXPECT_EQ(nextStereoOutput(StereoOutput::QuadBuffer, false), StereoOutput::SideBySide);
}

TEST(DuboisAnaglyph, ReferenceValues) {
    using Rgb = std::array<int, 3>;
    // Black stays black; white gives the glasses' near-white (red from the left
    // eye's filter, green and blue from the right eye's, clamped).
    EXPECT_EQ(duboisAnaglyph(Rgb{0, 0, 0}, Rgb{0, 0, 0}), (Rgb{0, 0, 0}));
    EXPECT_EQ(duboisAnaglyph(Rgb{255, 255, 255}, Rgb{255, 255, 255}), (Rgb{255, 255, 255}));
    // A red left eye and a black right eye: mostly red, nothing negative.
    const Rgb red = duboisAnaglyph(Rgb{255, 0, 0}, Rgb{0, 0, 0});
    EXPECT_GT(red[0], 150);
    EXPECT_EQ(red[1], 0);
    EXPECT_EQ(red[2], 0);
    // Worked out by hand from Dubois's published matrices (linear eyes
    // (0.5776, 0.1274, 0.0319) and (0.0212, 0.0802, 0.8714) give red 0.3235,
    // green 0.0223 and blue 1.0465, clamped), so a changed copy shows.
    EXPECT_EQ(duboisAnaglyph(Rgb{200, 100, 50}, Rgb{40, 80, 240}), (Rgb{154, 41, 255}));
    EXPECT_EQ(duboisAnaglyph(Rgb{40, 80, 240}, Rgb{200, 100, 50}), (Rgb{114, 147, 0}));
    // Swapping the eyes changes the result: the matrices are not symmetric.
    EXPECT_NE(duboisAnaglyph(Rgb{200, 100, 50}, Rgb{40, 80, 240}),
              duboisAnaglyph(Rgb{40, 80, 240}, Rgb{200, 100, 50}));
}

// One pixel per new pair of matrices, worked by hand from Dubois's published
// figures: a pure primary in one eye, black in the other, so that one column
// of one matrix decides the result. Linear 0.668 encodes to 213, 0.024 to 43,
// 0.937 to 248, 0.299 to 149, 0.068 to 74, 0.022 to 41, 0.062 to 70 and
// 0.185 to 119; negative sums clamp to 0.
TEST(DuboisAnaglyph, GreenMagentaAndAmberBlueFromThePublishedMatrices) {
    using Rgb = std::array<int, 3>;
    const struct {
        DuboisGlasses glasses;
        Rgb left, right, expected;
    } cases[] = {
        // Green/magenta: green of the left eye's green, (-0.158, 0.668, -0.027).
        {DuboisGlasses::GreenMagenta, {0, 255, 0}, {0, 0, 0}, {0, 213, 0}},
        // Its right eye's blue: (0.024, -0.065, 0.937).
        {DuboisGlasses::GreenMagenta, {0, 0, 0}, {0, 0, 255}, {43, 0, 248}},
        // Amber/blue: the left eye's blue, (0.299, 0.068, 0.022).
        {DuboisGlasses::AmberBlue, {0, 0, 255}, {0, 0, 0}, {149, 74, 41}},
        // Its right eye's green: (-0.123, 0.062, 0.185).
        {DuboisGlasses::AmberBlue, {0, 0, 0}, {0, 255, 0}, {0, 70, 119}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(duboisAnaglyph(c.glasses, c.left, c.right), c.expected)
            << int(c.glasses) << ": " << c.expected[0] << " " << c.expected[1] << " " << c.expected[2];
    // The red/cyan overload is the red/cyan glasses.
    EXPECT_EQ(duboisAnaglyph(Rgb{200, 100, 50}, Rgb{40, 80, 240}),
              duboisAnaglyph(DuboisGlasses::RedCyan, Rgb{200, 100, 50}, Rgb{40, 80, 240}));
}

TEST(ColumnAndCheckerboardInterleaving, TheLeftEyeOnEvenColumnsAndEvenSquares) {
    EXPECT_TRUE(columnInterleavedShowsLeftEye(0));
    EXPECT_FALSE(columnInterleavedShowsLeftEye(1));
    EXPECT_FALSE(columnInterleavedShowsLeftEye(-1));
    EXPECT_TRUE(checkerboardShowsLeftEye(0, 0));
    EXPECT_FALSE(checkerboardShowsLeftEye(1, 0));
    EXPECT_FALSE(checkerboardShowsLeftEye(0, 1));
    EXPECT_TRUE(checkerboardShowsLeftEye(1, 1));
    EXPECT_TRUE(checkerboardShowsLeftEye(-1, 1));
}

TEST(RowInterleaving, EvenScreenRowsShowTheLeftEye) {
    EXPECT_TRUE(rowInterleavedShowsLeftEye(0));
    EXPECT_FALSE(rowInterleavedShowsLeftEye(1));
    EXPECT_TRUE(rowInterleavedShowsLeftEye(1080));
    // Rows above a screen (a window partly off its top) alternate the same way.
    EXPECT_FALSE(rowInterleavedShowsLeftEye(-1));
    EXPECT_TRUE(rowInterleavedShowsLeftEye(-2));
}

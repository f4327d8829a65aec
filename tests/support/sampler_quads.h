#pragma once

// Reading the sampler fixtures' pictures, the same for both programs. The
// quads stand in a row, saturated colours against a grey sky; which way round
// they are seen is read from the picture itself, so the checks do not rest on
// the camera's handedness.
#include <QColor>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

inline bool saturated(QColor c) {
    const int high = std::max({c.red(), c.green(), c.blue()});
    const int low = std::min({c.red(), c.green(), c.blue()});
    return high - low > 90;
}

// The quads met along row `y` (a share of the height), left to right, as
// first and last pixel columns.
inline std::vector<std::pair<int, int>> quadsAlongRow(const QImage& image, double y) {
    std::vector<std::pair<int, int>> runs;
    const int row = int(y * image.height());
    int start = -1;
    for (int x = 0; x <= image.width(); ++x) {
        const bool inside = x < image.width() && saturated(image.pixelColor(x, row));
        if (inside && start < 0)
            start = x;
        if (!inside && start >= 0) {
            if (x - start >= 8)
                runs.emplace_back(start, x - 1);
            start = -1;
        }
    }
    return runs;
}

// 'R', 'G', 'B' for a clearly red, green or blue pixel, '?' otherwise.
inline char hue(QColor c) {
    if (c.red() > c.green() + 60 && c.red() > c.blue() + 60)
        return 'R';
    if (c.green() > c.red() + 60 && c.green() > c.blue() + 60)
        return 'G';
    if (c.blue() > c.red() + 60 && c.blue() > c.green() + 60)
        return 'B';
    return '?';
}

// The pixel a share `f` across a quad, from its left edge or, when `flipped`,
// from its right.
inline QColor across(const QImage& image, std::pair<int, int> quad, double y, double f, bool flipped) {
    const double share = flipped ? 1.0 - f : f;
    return image.pixelColor(int(quad.first + share * (quad.second - quad.first) + 0.5),
                            int(y * image.height()));
}

// The wrap fixture: coordinates -1..2 across each quad over a picture red in
// its left half and green in its right. The middle third tells which way the
// quad is seen; the outer thirds give each mode's colours at u = -0.75,
// -0.25, 1.25 and 1.75: clamped "RRGG", mirrored "GRGR", repeated "RGRG".
struct WrapReading {
    std::vector<std::string> patterns; // the quads' from the row's left
    bool flipped = false;
};
inline WrapReading readWrapQuads(const QImage& image, double y) {
    WrapReading reading;
    const auto quads = quadsAlongRow(image, y);
    const auto shareOf = [](double u) { return (u + 1.0) / 3.0; };
    if (!quads.empty())
        reading.flipped = hue(across(image, quads[0], y, shareOf(0.25), false)) == 'G';
    for (const auto& quad : quads) {
        std::string pattern;
        for (const double u : {-0.75, -0.25, 1.25, 1.75})
            pattern += hue(across(image, quad, y, shareOf(u), reading.flipped));
        reading.patterns.push_back(pattern);
    }
    return reading;
}

// Both fixtures' pictures as each sampler should show them: the wrap quads'
// colours in order, and the filter quads' step between two points short of
// the middle, none for nearest and a blend for linear.
inline void expectEachSamplerShows(const QImage& wrap, const QImage& filter) {
    const double row = 0.42; // above the cursor at the middle of the view
    const WrapReading reading = readWrapQuads(wrap, row);
    std::vector<std::string> expected{"RRGG", "GRGR", "RGRG"}; // clamped, mirrored, repeated
    if (reading.flipped)
        std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(reading.patterns, expected);

    const auto quads = quadsAlongRow(filter, row);
    ASSERT_EQ(quads.size(), 2u) << "quads along the filter picture's row";
    // Red on the left of each quad when it is seen the right way round.
    const bool flipped = hue(across(filter, quads[0], row, 0.1, false)) == 'B';
    const auto blueStep = [&](std::pair<int, int> quad) {
        return std::abs(across(filter, quad, row, 0.3, flipped).blue() -
                        across(filter, quad, row, 0.45, flipped).blue());
    };
    const std::pair<int, int> nearest = flipped ? quads[1] : quads[0];
    const std::pair<int, int> linear = flipped ? quads[0] : quads[1];
    // Nearest keeps the left pixel's red up to the middle; linear blends
    // towards blue on the way there.
    EXPECT_LT(blueStep(nearest), 15);
    EXPECT_GT(blueStep(linear), 40);
    EXPECT_EQ(hue(across(filter, nearest, row, 0.45, flipped)), 'R');
}

} // namespace testing_support

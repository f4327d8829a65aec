#pragma once

// The Dubois anaglyph of one 8-bit sRGB pixel pair worked out on the CPU from
// the engine's matrices: what the composition shader must write.

#include "Aurel/stereo/dubois_matrices.h"
#include "gpu_test_support.h"

#include <algorithm>
#include <cmath>

namespace aurel_test {

inline float decodeSrgb(int value) {
    const float c = float(value) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

inline uint8_t encodeSrgb(float linear) {
    const float l = std::clamp(linear, 0.0f, 1.0f);
    const float c = l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow(l, 1.0f / 2.4f) - 0.055f;
    return uint8_t(std::lround(c * 255.0f));
}

inline gpu_test::Rgba duboisAnaglyph(const gpu_test::Rgba& left, const gpu_test::Rgba& right,
                                     const std::array<float, 9>& leftMatrix = Aurel::Render::kDuboisLeft,
                                     const std::array<float, 9>& rightMatrix = Aurel::Render::kDuboisRight) {
    const float l[3] = {decodeSrgb(left.r), decodeSrgb(left.g), decodeSrgb(left.b)};
    const float r[3] = {decodeSrgb(right.r), decodeSrgb(right.g), decodeSrgb(right.b)};
    uint8_t out[3];
    for (int row = 0; row < 3; ++row) {
        float sum = 0.0f;
        for (int column = 0; column < 3; ++column)
            sum += leftMatrix[row * 3 + column] * l[column] + rightMatrix[row * 3 + column] * r[column];
        out[row] = encodeSrgb(sum);
    }
    return {out[0], out[1], out[2], 255};
}

// Red and green of the left eye, blue mixed from the right eye.
inline gpu_test::Rgba plainAnaglyph(const gpu_test::Rgba& left, const gpu_test::Rgba& right) {
    return {left.r, left.g, uint8_t(std::lround(0.15 * right.r + 0.15 * right.g + 0.7 * right.b)), 255};
}

} // namespace aurel_test

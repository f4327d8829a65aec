/*
 * Converts between directions and positions on an equirectangular map, and fills, shrinks and
 * samples such maps. The mapping pair environmentCoordinate and environmentDirection sets the
 * layout: rendering goes through texelDirection, and a lookup by direction first needs its
 * coordinate. Both halves of the pair must change together, or maps would be read in a different
 * orientation from the one they were written in.
 */
#include "equirectangular_map.h"

#include "parallel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen {

namespace {

constexpr double kPi = std::numbers::pi;

} // namespace

EnvironmentCoordinate environmentCoordinate(Vec3 d) {
    d = normalize(d);
    // Straight up and down atan2 has no meaning; any u names the pole.
    const float u = (d.x == 0 && d.z == 0) ? 0.5f : 0.5f + std::atan2(d.x, -d.z) / float(2 * kPi);
    const float v = std::acos(std::clamp(d.y, -1.0f, 1.0f)) / float(kPi);
    return {u, v};
}

// Inverse of environmentCoordinate, giving a unit vector. At v = 0 the sine is 0, so every u leads
// straight up.
Vec3 environmentDirection(EnvironmentCoordinate c) {
    const double phi = (double(c.u) - 0.5) * 2 * kPi, theta = double(c.v) * kPi;
    return {float(std::sin(theta) * std::sin(phi)), float(std::cos(theta)),
            float(-std::sin(theta) * std::cos(phi))};
}

FloatImage::FloatImage(int width, int height, int channels)
    : width(width)
    , height(height)
    , channels(channels)
    , texels(size_t(width) * height * channels, 0.0f) {}

Vec3 texelDirection(int width, int height, int x, int y) {
    return environmentDirection({(float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height)});
}

// The area of a latitude band is 2π times the difference of the cosines at its edges, shared
// equally by the texels of the row. Over all rows and columns the sum is 4π.
double texelSolidAngle(int width, int height, int y) {
    const double top = kPi * y / height, bottom = kPi * (y + 1) / height;
    return 2 * kPi / width * (std::cos(top) - std::cos(bottom));
}

FloatImage renderEnvironment(const std::function<Vec3(Vec3)>& radiance, int width, int height) {
    FloatImage map(width, height);
    // Each call writes only the texels of its own row, so the result does not depend on the order
    // of the rows.
    parallelRows(height, [&](int y) {
        for (int x = 0; x < width; ++x) {
            const Vec3 c = radiance(texelDirection(width, height, x, y));
            float* t = map.at(x, y);
            t[0] = c.x;
            t[1] = c.y;
            t[2] = c.z;
            t[3] = 1.0f;
        }
    });
    return map;
}

FloatImage halved(const FloatImage& map) {
    FloatImage out(std::max(1, map.width / 2), std::max(1, map.height / 2), map.channels);
    // A side that is already 1 stays 1 and is not averaged: a 4 × 1 map becomes 2 × 1, each texel
    // the mean of two.
    const int sx = map.width / out.width, sy = map.height / out.height;
    for (int y = 0; y < out.height; ++y) {
        double rowWeight[2] = {};
        for (int j = 0; j < sy; ++j)
            rowWeight[j] = texelSolidAngle(map.width, map.height, y * sy + j);
        for (int x = 0; x < out.width; ++x) {
            float* target = out.at(x, y);
            for (int c = 0; c < map.channels; ++c) {
                double sum = 0, weight = 0;
                for (int j = 0; j < sy; ++j)
                    for (int i = 0; i < sx; ++i) {
                        sum += rowWeight[j] * map.at(x * sx + i, y * sy + j)[c];
                        weight += rowWeight[j];
                    }
                // Dividing by the summed weights keeps a constant map constant, however unequal
                // the rows are.
                target[c] = float(sum / weight);
            }
        }
    }
    return out;
}

Vec3 sampleBilinear(const FloatImage& map, EnvironmentCoordinate c) {
    // Texel centres lie at half positions, hence the shift. In a map 4 wide, u = 0 gives x = -0.5,
    // which blends columns 3 and 0 equally across the seam.
    const float x = c.u * float(map.width) - 0.5f;
    const float y = std::clamp(c.v * float(map.height) - 0.5f, 0.0f, float(map.height - 1));
    const float fx = std::floor(x), fy = std::floor(y);
    const float tx = x - fx, ty = y - fy;
    // The remainder of a negative number is negative in C++, so the width is added before the
    // second modulo.
    const int x0 = ((int(fx) % map.width) + map.width) % map.width, x1 = (x0 + 1) % map.width;
    const int y0 = int(fy), y1 = std::min(y0 + 1, map.height - 1);
    const auto texel = [&](int tx_, int ty_) {
        const float* t = map.at(tx_, ty_);
        return Vec3{t[0], t[1], t[2]};
    };
    return lerp(lerp(texel(x0, y0), texel(x1, y0), tx), lerp(texel(x0, y1), texel(x1, y1), tx), ty);
}

} // namespace assetgen

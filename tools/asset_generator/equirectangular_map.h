// Linear radiance maps over the sphere of directions in the equirectangular
// layout that the scene shaders sample (scene/shaders/image_based_light.glsl
// holds the same mapping in GLSL).
//
// A direction d (y up) maps to
//   u = 0.5 + atan2(d.x, -d.z) / 2π    (u = 0.5 looks along -z, u = 0.75 along +x;
//                                       u = 0 and u = 1 meet behind, at +z)
//   v = acos(d.y) / π                  (v = 0 is straight up, v = 1 straight down)
// and texel (x, y) of a width × height map is centred on
// u = (x + 0.5) / width, v = (y + 0.5) / height, row 0 at the top.
#pragma once

#include "vec3.h"

#include <functional>
#include <vector>

namespace assetgen {

struct EnvironmentCoordinate {
    float u = 0, v = 0;
};

EnvironmentCoordinate environmentCoordinate(Vec3 direction);
Vec3 environmentDirection(EnvironmentCoordinate coordinate);

// Texels of `channels` floats, row by row, linear (not display encoded).
struct FloatImage {
    int width = 0, height = 0, channels = 4;
    std::vector<float> texels;

    FloatImage() = default;
    FloatImage(int width, int height, int channels = 4);

    float* at(int x, int y) { return texels.data() + (size_t(y) * width + x) * channels; }
    const float* at(int x, int y) const { return texels.data() + (size_t(y) * width + x) * channels; }
};

// The direction through the centre of texel (x, y).
Vec3 texelDirection(int width, int height, int x, int y);

// Solid angle (steradians) of one texel of row y; every texel of a row has the same.
double texelSolidAngle(int width, int height, int y);

// The radiance along every texel centre, alpha 1.
FloatImage renderEnvironment(const std::function<Vec3(Vec3)>& radiance, int width, int height);

// Half the size in each direction, each texel the solid-angle weighted mean of
// the four it covers (rows near the poles cover less of the sphere).
FloatImage halved(const FloatImage& map);

// Bilinear lookup of the RGB channels; u wraps around, v clamps at the poles,
// as the viewer's sampler does.
Vec3 sampleBilinear(const FloatImage& map, EnvironmentCoordinate coordinate);

} // namespace assetgen

// The reflection environment of the showroom: an open sky over a bright
// horizon with a few studio soft boxes, baked into sphere maps.
#pragma once

#include "image.h"
#include "vec3.h"

namespace assetgen {

// Radiance seen along a direction (y up), in display units (1 = white).
Vec3 environment(Vec3 direction);

// Sphere map of the environment as seen by a viewer looking along -z: the
// texel at (s, t) holds the colour reflected by a surface whose eye-space
// normal is (2s - 1, 2t - 1, ...), t growing upwards. blurAngle (radians)
// widens every lookup into a cone for the glossy versions.
Image sphereMap(int size, float blurAngle, Vec3 tint = {1, 1, 1});

// Texture coordinate of a direction in such a sphere map (t growing upwards).
void sphereMapCoordinate(Vec3 direction, float& s, float& t);

} // namespace assetgen

#include "environment.h"

#include "noise.h"
#include "parallel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace assetgen {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float smoothstep(float a, float b, float x) {
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A rectangular soft box: bright inside an angular window, soft edges.
float softBox(Vec3 d, float azimuth, float elevation, float halfWidth, float halfHeight) {
    float az = std::atan2(d.x, d.z);
    float el = std::asin(std::clamp(d.y, -1.0f, 1.0f));
    float da = std::remainder(az - azimuth, 2 * kPi);
    float de = el - elevation;
    return smoothstep(halfWidth, halfWidth * 0.85f, std::abs(da)) *
           smoothstep(halfHeight, halfHeight * 0.8f, std::abs(de));
}

} // namespace

Vec3 environment(Vec3 d) {
    d = normalize(d);
    const Vec3 zenith{0.66f, 0.74f, 0.88f};
    const Vec3 horizonSky{0.97f, 0.97f, 0.98f};
    const Vec3 horizonGlow{1.15f, 1.12f, 1.05f};
    const Vec3 groundNear{0.40f, 0.39f, 0.38f};
    const Vec3 groundFar{0.68f, 0.66f, 0.63f};
    Vec3 c;
    if (d.y >= 0) {
        float h = std::pow(d.y, 0.45f);
        c = lerp(horizonSky, zenith, h);
        // Clouds: soft noise projected on a sky dome.
        float u = d.x / (d.y + 0.25f), v = d.z / (d.y + 0.25f);
        float cloud = smoothstep(0.52f, 0.78f, fbm(u * 1.3f + 3.0f, v * 1.3f - 1.0f, 5, 11));
        c = lerp(c, Vec3{1.0f, 1.0f, 1.0f}, cloud * 0.75f * smoothstep(0.0f, 0.15f, d.y));
        // Sun glow high on one side.
        Vec3 sun = normalize(Vec3{-0.45f, 0.62f, 0.64f});
        float s = std::max(0.0f, dot(d, sun));
        c = c + Vec3{1.0f, 0.92f, 0.78f} * (std::pow(s, 400.0f) * 3.0f + std::pow(s, 12.0f) * 0.35f);
    } else {
        float h = std::pow(-d.y, 0.6f);
        c = lerp(groundFar, groundNear, h);
        // A paved square far below the horizon: faint tiles.
        float u = d.x / (-d.y + 0.02f), v = d.z / (-d.y + 0.02f);
        float tile =
            (std::fmod(std::abs(std::floor(u * 0.8f) + std::floor(v * 0.8f)), 2.0f) > 0.5f) ? 0.96f : 1.04f;
        c = c * (1.0f + (tile - 1.0f) * smoothstep(0.6f, 0.1f, -d.y));
    }
    // The bright band of the horizon gives car paint its crisp reflection line.
    float band = std::exp(-std::pow(d.y / 0.035f, 2.0f));
    c = lerp(c, horizonGlow, band * 0.85f);
    // Studio soft boxes around the scene.
    float boxes = softBox(d, 0.0f, 0.95f, 0.55f, 0.22f) + softBox(d, 1.7f, 0.25f, 0.22f, 0.30f) +
                  softBox(d, -1.9f, 0.28f, 0.20f, 0.28f) + softBox(d, kPi, 0.55f, 0.35f, 0.18f);
    c = lerp(c, Vec3{1.6f, 1.58f, 1.55f}, std::min(1.0f, boxes));
    return c;
}

void sphereMapCoordinate(Vec3 d, float& s, float& t) {
    // Inverse of sphereMap's texel-to-direction mapping (which flips z).
    d = normalize(d);
    d.z = -d.z;
    float m = 2.0f * std::sqrt(d.x * d.x + d.y * d.y + (d.z + 1.0f) * (d.z + 1.0f));
    if (m < 1e-6f) {
        s = 1.0f;
        t = 0.5f;
        return;
    }
    s = d.x / m + 0.5f;
    t = d.y / m + 0.5f;
}

Image sphereMap(int size, float blurAngle, Vec3 tint) {
    Image img(size, size, Color{0, 0, 0, 1});
    // Fixed cone samples (Fibonacci spiral), identical on every run.
    std::vector<Vec3> cone;
    int samples = blurAngle > 0 ? 40 : 1;
    for (int i = 0; i < samples; ++i) {
        float r = blurAngle * std::sqrt((i + 0.5f) / float(samples));
        float a = float(i) * 2.39996323f;
        cone.push_back({std::tan(r) * std::cos(a), std::tan(r) * std::sin(a), 1.0f});
    }
    parallelRows(size, [&](int y) {
        for (int x = 0; x < size; ++x) {
            float nx = (x + 0.5f) / float(size) * 2 - 1;
            float ny = 1 - (y + 0.5f) / float(size) * 2; // image rows run downwards
            float r2 = nx * nx + ny * ny;
            if (r2 > 1.0f) {
                // Outside the disc: continue the rim so filtering never pulls in black.
                float r = std::sqrt(r2);
                nx /= r * 1.0001f;
                ny /= r * 1.0001f;
                r2 = nx * nx + ny * ny;
            }
            float nz = std::sqrt(std::max(0.0f, 1 - r2));
            Vec3 refl{2 * nz * nx, 2 * nz * ny, 2 * nz * nz - 1};
            refl = normalize(refl);
            // The viewer faces -z; the environment's "forward" (+z) is what lies behind the object.
            Vec3 world{refl.x, refl.y, -refl.z};
            Vec3 u = normalize(cross(std::abs(world.y) < 0.99f ? Vec3{0, 1, 0} : Vec3{1, 0, 0}, world));
            Vec3 v = cross(world, u);
            Vec3 sum;
            for (const Vec3& c : cone)
                sum = sum + environment(u * c.x + v * c.y + world * c.z);
            sum = mul(sum * (1.0f / float(cone.size())), tint);
            img.at(x, y) = {std::min(sum.x, 1.0f), std::min(sum.y, 1.0f), std::min(sum.z, 1.0f), 1.0f};
        }
    });
    return img;
}

} // namespace assetgen

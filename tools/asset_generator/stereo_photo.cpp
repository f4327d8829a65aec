/*
 * Renders a fixed scene of spheres, boxes and upright cylinders on a ground plane into one picture
 * holding two views side by side. Each pixel averages a grid of rays; shade() finds the nearest
 * surface with trace(), tests the sun with occluded() and calls itself for mirrors, while rays
 * that hit nothing take their colour from sky(). Light stays linear until toDisplay() converts the
 * averaged pixel. Ray directions must have unit length, because the sphere test and the highlight
 * rely on it.
 */
#include "stereo_photo.h"

#include "noise.h"
#include "parallel.h"
#include "vec3.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace assetgen {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kFar = 1e30f;

// Filled by position in Scene and shade(), so the field order matters: {albedo, 0.08f, 20} sets
// specular and shininess and leaves the rest at their defaults.
struct Material {
    Vec3 albedo;
    float specular = 0.1f; // highlight strength
    float shininess = 40;
    float reflect = 0; // mirror share
    bool stripes = false;
};

struct Sphere {
    Vec3 centre;
    float radius;
    Material material;
};

struct Box {
    Vec3 min, max;
    Material material;
};

struct Cylinder { // vertical, standing on the ground
    float x, z, radius, height;
    Material material;
};

// t stays at kFar when nothing was hit. A ground hit has a null material, so ground must be
// checked before material is dereferenced.
struct Hit {
    float t = kFar;
    Vec3 normal;
    Vec3 point;
    const Material* material = nullptr;
    bool ground = false;
};

// The scene, in metres; the eyes stand at x = 0, 1.6 m above the ground, looking along +z.
struct Scene {
    std::vector<Sphere> spheres;
    std::vector<Box> boxes;
    std::vector<Cylinder> columns;
    // Points from the scene towards the sun: up, to the left and behind the eyes.
    Vec3 sun = normalize(Vec3{-0.55f, 0.62f, -0.35f});

    Scene() {
        const Material red{{0.75f, 0.07f, 0.05f}, 0.6f, 80};
        const Material chrome{{0.9f, 0.9f, 0.92f}, 1.0f, 200, 0.75f};
        const Material blue{{0.08f, 0.22f, 0.70f}, 0.5f, 60, 0.1f};
        const Material yellow{{0.85f, 0.62f, 0.08f}, 0.3f, 30};
        const Material green{{0.10f, 0.45f, 0.18f}, 0.3f, 30};
        const Material stone{{0.78f, 0.74f, 0.66f}, 0.05f, 10};
        const Material marble{{0.86f, 0.84f, 0.80f}, 0.2f, 30, 0.0f, true};
        const Material brick{{0.62f, 0.33f, 0.22f}, 0.05f, 10};
        const Material white{{0.92f, 0.92f, 0.90f}, 0.1f, 20};
        // Near: a red ball on a low plinth, left of centre.
        boxes.push_back({{-0.95f, 0.0f, 1.95f}, {-0.25f, 0.35f, 2.65f}, stone});
        // Centre height 0.65 minus radius 0.3 sets the ball on the plinth top at 0.35. The balls
        // below have a centre height equal to their radius and rest on the ground.
        spheres.push_back({{-0.6f, 0.65f, 2.3f}, 0.3f, red});
        // Middle distance: a chrome ball, a striped ball, a blue one.
        spheres.push_back({{0.75f, 0.5f, 3.6f}, 0.5f, chrome});
        spheres.push_back({{-1.7f, 0.45f, 5.5f}, 0.45f, marble});
        spheres.push_back({{1.9f, 0.6f, 7.5f}, 0.6f, blue});
        spheres.push_back({{-0.4f, 0.35f, 9.5f}, 0.35f, yellow});
        spheres.push_back({{0.9f, 0.3f, 13.0f}, 0.3f, green});
        // Colonnades on both sides receding into the distance.
        for (int i = 0; i < 8; ++i) {
            float z = 4.0f + float(i) * 3.5f;
            columns.push_back({3.2f, z, 0.28f, 3.4f, white});
            columns.push_back({-3.4f, z, 0.28f, 3.4f, white});
        }
        // The beams start at y = 3.4, the column height, and cover the column tops, which
        // hitColumn() does not test.
        boxes.push_back({{2.7f, 3.4f, 3.5f}, {3.7f, 3.8f, 29.0f}, white});
        boxes.push_back({{-3.9f, 3.4f, 3.5f}, {-2.9f, 3.8f, 29.0f}, white});
        // Far: a gate building and a tower at the end of the plaza.
        boxes.push_back({{-6.0f, 0.0f, 34.0f}, {-1.6f, 7.0f, 38.0f}, brick});
        boxes.push_back({{1.6f, 0.0f, 34.0f}, {6.0f, 7.0f, 38.0f}, brick});
        boxes.push_back({{-6.0f, 7.0f, 34.0f}, {6.0f, 9.0f, 38.0f}, brick});
        boxes.push_back({{7.5f, 0.0f, 44.0f}, {11.0f, 22.0f, 47.5f}, stone});
        boxes.push_back({{-14.0f, 0.0f, 40.0f}, {-9.0f, 12.0f, 45.0f}, stone});
    }
};

// Solves for the distance where the ray meets the surface; a unit d removes the leading
// coefficient of the quadratic. If the nearer root lies behind the origin the farther one counts,
// so a ray starting inside still hits. t may be overwritten even when the result is false.
bool hitSphere(const Sphere& s, Vec3 o, Vec3 d, float& t) {
    Vec3 oc = o - s.centre;
    float b = dot(oc, d), c = dot(oc, oc) - s.radius * s.radius;
    float disc = b * b - c;
    if (disc < 0)
        return false;
    // A ray aimed at the centre of a ball 3.6 m away with radius 0.5 has b = -3.6, c = 12.71 and q
    // = 0.5, giving t = 3.1.
    float q = std::sqrt(disc);
    t = -b - q;
    if (t < 1e-4f)
        t = -b + q;
    return t > 1e-4f;
}

// Slab test: the ray is inside the box between its latest entry (tmin) and its earliest exit
// (tmax) over the three pairs of faces. t and n are written only on a hit, and a ray that starts
// inside the box reports none.
bool hitBox(const Box& bx, Vec3 o, Vec3 d, float& t, Vec3& n) {
    float tmin = -kFar, tmax = kFar;
    Vec3 nmin;
    const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z};
    const float mn[3] = {bx.min.x, bx.min.y, bx.min.z}, mx[3] = {bx.max.x, bx.max.y, bx.max.z};
    for (int a = 0; a < 3; ++a) {
        // A ray parallel to these faces either misses outright or is not limited by this axis;
        // dividing by ds[a] would give infinities or NaN.
        if (std::abs(ds[a]) < 1e-9f) {
            if (os[a] < mn[a] || os[a] > mx[a])
                return false;
            continue;
        }
        float t0 = (mn[a] - os[a]) / ds[a], t1 = (mx[a] - os[a]) / ds[a];
        // Entry through the min face has a normal of -1 on this axis. A ray running the other way
        // has its distances swapped and enters through the max face, normal +1.
        float sign = -1;
        if (t0 > t1) {
            std::swap(t0, t1);
            sign = 1;
        }
        if (t0 > tmin) {
            tmin = t0;
            nmin = {a == 0 ? sign : 0, a == 1 ? sign : 0, a == 2 ? sign : 0};
        }
        tmax = std::min(tmax, t1);
        if (tmin > tmax)
            return false;
    }
    if (tmin < 1e-4f)
        return false;
    t = tmin;
    n = nmin;
    return true;
}

// Intersects in the xz plane, then checks the height of the crossing. Only the nearer crossing of
// the curved side counts, so vertical rays miss.
bool hitColumn(const Cylinder& c, Vec3 o, Vec3 d, float& t, Vec3& n) {
    float ox = o.x - c.x, oz = o.z - c.z;
    float a = d.x * d.x + d.z * d.z;
    if (a < 1e-12f)
        return false;
    float b = ox * d.x + oz * d.z, cc = ox * ox + oz * oz - c.radius * c.radius;
    float disc = b * b - a * cc;
    if (disc < 0)
        return false;
    float tt = (-b - std::sqrt(disc)) / a;
    if (tt < 1e-4f)
        return false;
    float y = o.y + d.y * tt;
    if (y < 0 || y > c.height)
        return false;
    t = tt;
    n = normalize(Vec3{ox + d.x * tt, 0, oz + d.z * tt});
    return true;
}

// The tests overwrite t and n even for surfaces farther away, so h changes only when the new hit
// is nearer. The material pointer refers into scene, which must outlive the result.
Hit trace(const Scene& scene, Vec3 o, Vec3 d) {
    Hit h;
    float t;
    Vec3 n;
    for (const Sphere& s : scene.spheres)
        if (hitSphere(s, o, d, t) && t < h.t) {
            h.t = t;
            h.point = o + d * t;
            h.normal = (h.point - s.centre) * (1.0f / s.radius);
            h.material = &s.material;
        }
    for (const Box& b : scene.boxes)
        if (hitBox(b, o, d, t, n) && t < h.t) {
            h.t = t;
            h.normal = n;
            h.point = o + d * t;
            h.material = &b.material;
        }
    for (const Cylinder& c : scene.columns)
        if (hitColumn(c, o, d, t, n) && t < h.t) {
            h.t = t;
            h.normal = n;
            h.point = o + d * t;
            h.material = &c.material;
        }
    // The ground is the plane y = 0, reached only by descending rays: from height 1.6 with d.y =
    // -0.5 the distance is 3.2.
    if (d.y < -1e-6f) {
        t = -o.y / d.y;
        if (t > 1e-4f && t < h.t) {
            h.t = t;
            h.point = o + d * t;
            h.normal = {0, 1, 0};
            h.material = nullptr;
            h.ground = true;
        }
    }
    return h;
}

// Any hit at any distance blocks the light, which suits a sun infinitely far away. The ground is
// left out because the sun direction points upwards.
bool occluded(const Scene& scene, Vec3 o, Vec3 d) {
    float t;
    Vec3 n;
    for (const Sphere& s : scene.spheres)
        if (hitSphere(s, o, d, t))
            return true;
    for (const Box& b : scene.boxes)
        if (hitBox(b, o, d, t, n))
            return true;
    for (const Cylinder& c : scene.columns)
        if (hitColumn(c, o, d, t, n))
            return true;
    return false;
}

// Also works with a > b, which reverses the ramp: (0.035, 0.02, x) gives 1 up to x = 0.02 and 0
// from 0.035. a and b must differ.
float smoothstep(float a, float b, float x) {
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Linear radiance of the sky, with distant hills on the horizon.
Vec3 sky(const Scene& scene, Vec3 d) {
    float az = std::atan2(d.x, d.z);
    float hill = 0.035f + 0.06f * fbm(az * 3.0f + 10.0f, 0.5f, 4, 21);
    if (d.y < hill && d.y > -0.2f) {
        float shade = 0.7f + 0.3f * fbm(az * 30.0f, d.y * 40.0f, 3, 22);
        Vec3 far{0.34f, 0.42f, 0.50f};
        return far * shade;
    }
    float h = std::pow(std::max(d.y, 0.0f), 0.5f);
    Vec3 c = lerp(Vec3{0.75f, 0.82f, 0.92f}, Vec3{0.22f, 0.42f, 0.85f}, h);
    // Projects the direction onto a flat cloud layer, which crowds the clouds near the horizon;
    // the 0.2 keeps the divisor away from zero there.
    float u = d.x / (d.y + 0.2f), v = d.z / (d.y + 0.2f);
    float cloud = smoothstep(0.5f, 0.8f, fbm(u * 1.1f, v * 1.1f, 5, 31));
    c = lerp(c, Vec3{0.95f, 0.95f, 0.97f}, cloud * 0.85f);
    float s = std::max(0.0f, dot(d, scene.sun));
    c = c + Vec3{1.0f, 0.9f, 0.7f} * (std::pow(s, 800.0f) * 8.0f + std::pow(s, 8.0f) * 0.15f);
    return c;
}

Vec3 groundAlbedo(Vec3 p) {
    // Stone tiles of 0.8 m with mortar joints and per-tile colour variation.
    const float tile = 0.8f;
    float fx = p.x / tile, fz = p.z / tile;
    // floor, not a plain cast, keeps tiles even across zero: x = -0.4 gives fx = -0.5, tile -1 and
    // gx = 0.5.
    int ix = int(std::floor(fx)), iz = int(std::floor(fz));
    float gx = fx - float(ix), gz = fz - float(iz);
    // Distance to the nearest tile edge as a share of the tile, 0 to 0.5. Mortar is solid up to
    // 0.02 (1.6 cm) and gone at 0.035 (2.8 cm).
    float joint = std::min(std::min(gx, 1 - gx), std::min(gz, 1 - gz));
    float variation = hashUnit(ix, iz, 7);
    Vec3 stone = lerp(Vec3{0.40f, 0.36f, 0.31f}, Vec3{0.56f, 0.51f, 0.44f}, variation);
    if ((ix + iz) % 5 == 0)
        stone = mul(stone, Vec3{0.78f, 0.80f, 0.86f});
    float grain = 0.85f + 0.3f * fbm(p.x * 6.0f, p.z * 6.0f, 4, 9);
    stone = stone * grain;
    float mortar = smoothstep(0.035f, 0.02f, joint);
    return lerp(stone, Vec3{0.28f, 0.26f, 0.24f}, mortar);
}

// Adds ambient, sun and highlight, then mixes in the mirrored colour and the haze. depth starts at
// 0 and mirrors are followed at depths 0 and 1, so one view ray costs at most three nested calls.
Vec3 shade(const Scene& scene, Vec3 origin, Vec3 dir, int depth) {
    Hit h = trace(scene, origin, dir);
    if (h.t >= kFar)
        return sky(scene, dir);
    Vec3 albedo;
    Material m;
    if (h.ground) {
        albedo = groundAlbedo(h.point);
        m = Material{albedo, 0.08f, 20};
    } else {
        m = *h.material;
        albedo = m.albedo;
        if (m.stripes) {
            float band = std::sin((h.normal.y * 3.0f + h.normal.x) * kPi * 2);
            albedo = band > 0 ? albedo : Vec3{0.12f, 0.32f, 0.55f};
        }
        if (h.normal.y < 0.5f && !m.stripes && m.reflect == 0 && m.specular < 0.2f) {
            // Weathering on stone faces.
            albedo = albedo * (0.88f + 0.24f * fbm(h.point.x * 3 + h.point.z * 3, h.point.y * 3, 3, 13));
        }
    }
    Vec3 n = h.normal;
    // Lifts the start point off the surface so that shadow and mirror rays do not hit the surface
    // they leave.
    Vec3 p = h.point + n * 1e-3f;
    float lit = occluded(scene, p, scene.sun) ? 0.0f : std::max(0.0f, dot(n, scene.sun));
    // Sky light from above, bounce light from the warm ground below.
    float up = n.y * 0.5f + 0.5f;
    Vec3 ambient = lerp(Vec3{0.30f, 0.27f, 0.22f}, Vec3{0.38f, 0.48f, 0.65f}, up);
    // Cheap contact darkening near the ground plane and under objects.
    float ao = 1.0f;
    if (h.ground) {
        for (const Sphere& s : scene.spheres) {
            float dx = p.x - s.centre.x, dz = p.z - s.centre.z;
            // Distance in ball radii. The darkening fades as the ball's underside rises and is
            // gone at 2.2 radii: directly below a resting ball the ambient light drops to 0.45.
            float dist = std::sqrt(dx * dx + dz * dz) / s.radius;
            ao *= 1.0f - 0.55f * std::exp(-dist * dist * 1.5f) *
                             smoothstep(2.2f * s.radius, 0.0f, s.centre.y - s.radius);
        }
    }
    Vec3 sunColor{1.55f, 1.47f, 1.3f};
    Vec3 c = mul(albedo, ambient * ao + sunColor * lit);
    Vec3 view = -dir;
    Vec3 halfway = normalize(scene.sun + view);
    c = c + sunColor * (m.specular * lit * std::pow(std::max(0.0f, dot(n, halfway)), m.shininess));
    if (m.reflect > 0 && depth < 2) {
        // Mirroring about a unit normal keeps r at unit length, as hitSphere() needs.
        Vec3 r = dir - n * (2 * dot(dir, n));
        c = lerp(c, mul(shade(scene, p, r, depth + 1), m.albedo), m.reflect);
    }
    // Aerial perspective: distant things fade into the haze.
    float haze = 1.0f - std::exp(-h.t * 0.008f);
    return lerp(c, Vec3{0.70f, 0.76f, 0.85f}, haze);
}

// An input of 1 becomes 1.05 / 1.3 = 0.81 and displays as about 0.91; white is reached at about
// 1.33. The clamp also keeps negative values out of pow.
float toDisplay(float linear) {
    // Gentle filmic shoulder, then the usual 2.2 display curve.
    float x = linear / (1.0f + linear * 0.3f) * 1.05f;
    return std::pow(std::clamp(x, 0.0f, 1.0f), 1.0f / 2.2f);
}

} // namespace

// samplesPerAxis must be at least 1, since the average divides by its square.
Image renderStereoPhoto(const StereoPhotoSettings& settings) {
    const Scene scene;
    const int w = settings.eyeWidth, h = settings.height, n = settings.samplesPerAxis;
    Image image(w * 2, h, Color{0, 0, 0, 1});
    // Both eyes share one orientation (parallel axes); only their positions differ.
    const float pitch = -9.0f * kPi / 180.0f;
    const Vec3 forward{0, std::sin(pitch), std::cos(pitch)};
    const Vec3 right{1, 0, 0};
    // The order of the operands matters: swapping them would turn the picture upside down.
    const Vec3 up = cross(forward, right);
    const float tanHalfV = std::tan(32.0f * kPi / 180.0f);
    const float tanHalfH = tanHalfV * float(w) / float(h);
    // Each call writes only its own row and reads a constant scene, so rows do not depend on each
    // other.
    parallelRows(h, [&](int y) {
        for (int eye = 0; eye < 2; ++eye) {
            // At the default settings a point 10 m deep shifts by about 11 pixels between the
            // halves; the shift shrinks with distance.
            const Vec3 origin{(eye == 0 ? -0.5f : 0.5f) * settings.eyeSeparation, 1.6f, 0.0f};
            for (int x = 0; x < w; ++x) {
                Vec3 sum;
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < n; ++i) {
                        float sx = ((x + (i + 0.5f) / float(n)) / float(w) * 2 - 1) * tanHalfH;
                        float sy = (1 - (y + (j + 0.5f) / float(n)) / float(h) * 2) * tanHalfV;
                        Vec3 dir = normalize(forward + right * sx + up * sy);
                        sum = sum + shade(scene, origin, dir, 0);
                    }
                // Averaging happens on linear light, before the display curve.
                sum = sum * (1.0f / float(n * n));
                image.at(eye * w + x, y) = {toDisplay(sum.x), toDisplay(sum.y), toDisplay(sum.z), 1};
            }
        }
    });
    return image;
}

} // namespace assetgen

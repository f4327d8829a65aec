/*
 * Builds a car, its shadow floor and a surrounding sky as named triangle meshes, plus the material
 * table that goes with them. The build functions share one map from part name to mesh: surfaces
 * and primitives are generated in the car's own frame, then merged into the map under names ending
 * in "_" and a material name. The body and cabin are single surfaces that a classifier cuts into
 * panels by triangle position and normal, so their facing must be settled first. Once the parts
 * are gathered, buildShowroom turns them by the car's yaw and moves them into nodes; the sky is
 * added afterwards and stays unturned.
 */
#include "showroom.h"

#include "environment.h"
#include "textures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace assetgen {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The car is modelled with its length along +x (front), height along +y and
// width along z (+z is the car's right). It stands turned so that the viewer's
// start pose sees it from the front left.
constexpr float kCarYaw = 35.0f * kPi / 180.0f;
// kWheelY equals the tyre's outer radius in buildWheel (0.36), so the tyres reach down to y = 0;
// change both together.
constexpr float kWheelX = 1.32f, kWheelY = 0.36f, kWheelZ = 0.78f;
constexpr float kArchRadius = 0.445f;
constexpr float kLength = 2.12f; // half length

const std::array<float, 4> kPaint{0.85f, 0.06f, 0.06f, 1};
const std::array<float, 4> kDarkGlossTint{0.36f, 0.36f, 0.38f, 1};
const std::array<float, 4> kDarkTint{0.5f, 0.5f, 0.5f, 1};
const std::array<float, 4> kTyreTint{0.3f, 0.3f, 0.3f, 1};

// Catmull-Rom interpolation through (x, value) control points sorted by x.
float spline(const std::vector<std::array<float, 2>>& k, float x) {
    // Outside the table the end values hold, with no extrapolation. The table must not be empty,
    // and these two exits also guarantee that the search below stops inside it.
    if (x <= k.front()[0])
        return k.front()[1];
    if (x >= k.back()[0])
        return k.back()[1];
    size_t i = 0;
    while (k[i + 1][0] < x)
        ++i;
    // The search leaves k[i].x < x <= k[i + 1].x, so the divisor is above zero and t lies in (0,
    // 1].
    float t = (x - k[i][0]) / (k[i + 1][0] - k[i][0]);
    // At either end of the table the missing neighbour is replaced by the end point itself.
    float p0 = k[i > 0 ? i - 1 : i][1], p1 = k[i][1], p2 = k[i + 1][1],
          p3 = k[std::min(i + 2, k.size() - 1)][1];
    // The curve passes through the control values but can overshoot between them. For kRoof at x =
    // -0.25, t is 0.5 and the four values are 1.34, 1.40, 1.39 and 1.30, giving about 1.404,
    // slightly above both neighbours.
    return 0.5f * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                   (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
}

// Power that keeps the sign of v: spow(-0.5, 0.4) is about -0.758. A plain pow of a negative base
// with a fractional exponent would give NaN, and the surface functions feed in cosines and sines
// of both signs.
float spow(float v, float e) {
    return std::copysign(std::pow(std::abs(v), e), v);
}

// Pairs of (x, height), and for the width tables (x, half width). The first and last x of the body
// tables match plus and minus kLength, so the full table is used from tail to nose; keep x
// ascending, as spline searches forward.
const std::vector<std::array<float, 2>> kBodyTop{{-2.12f, 0.80f}, {-1.95f, 0.93f}, {-1.6f, 0.98f},
                                                 {-1.0f, 0.99f},  {0.0f, 0.98f},   {0.8f, 0.95f},
                                                 {1.5f, 0.88f},   {1.95f, 0.80f},  {2.12f, 0.72f}};
const std::vector<std::array<float, 2>> kBodyBottom{{-2.12f, 0.34f}, {-1.9f, 0.24f}, {-1.6f, 0.2f},
                                                    {1.6f, 0.2f},    {1.9f, 0.24f},  {2.12f, 0.32f}};
const std::vector<std::array<float, 2>> kBodyWidth{{-2.12f, 0.80f}, {-1.9f, 0.88f}, {-1.5f, 0.9f},
                                                   {1.5f, 0.9f},    {1.9f, 0.87f},  {2.12f, 0.78f}};
const std::vector<std::array<float, 2>> kRoof{{-1.45f, 0.99f}, {-1.2f, 1.18f}, {-0.9f, 1.34f},
                                              {-0.5f, 1.40f},  {0.0f, 1.39f},  {0.25f, 1.30f},
                                              {0.45f, 1.12f},  {0.62f, 0.97f}};
const std::vector<std::array<float, 2>> kCabinWidth{
    {-1.45f, 0.74f}, {-1.0f, 0.80f}, {0.2f, 0.80f}, {0.62f, 0.76f}};

// Point on the lower body: u runs around the cross-section, v from tail to nose.
Vec3 bodySurface(float u, float v) {
    float x = -kLength + 2 * kLength * v;
    float top = spline(kBodyTop, x), bottom = spline(kBodyBottom, x), width = spline(kBodyWidth, x);
    float theta = 2 * kPi * u;
    // The exponent 2/5 turns the ellipse into a superellipse of power 5, a box with rounded
    // corners: at 45 degrees both factors are about 0.87 instead of 0.71.
    float cz = spow(std::cos(theta), 2.0f / 5.0f), cy = spow(std::sin(theta), 2.0f / 5.0f);
    // Round off the nose and tail: the last few centimetres pull in.
    float t = std::clamp((std::abs(x) - 1.98f) / (kLength - 1.98f), 0.0f, 1.0f);
    // The section stays full size up to |x| = 1.98 and falls to 0.78 of it at 2.12. It does not
    // close to a point, so buildBody covers both ends with capFan.
    float shrink = 0.78f + 0.22f * std::sqrt(1 - t * t);
    float yc = (top + bottom) * 0.5f, half = (top - bottom) * 0.5f;
    // Only the upper half leans inwards, by up to 6 % at the top; cy is negative below the middle
    // and leaves the width alone.
    float tumble = 1 - 0.06f * std::max(cy, 0.0f);
    return {x, yc + half * cy * shrink, width * cz * shrink * tumble};
}

Vec3 cabinSurface(float u, float v) {
    const float base = 0.93f;
    float x = -1.45f + (0.62f + 1.45f) * v;
    float roof = spline(kRoof, x), width = spline(kCabinWidth, x);
    float theta = kPi * u;
    // theta covers half a turn, so the cabin is an arch open at the bottom. At u = 1 rounding can
    // put the sine a hair below zero; spow then returns a tiny negative number rather than NaN.
    // The exponent gives power 4, rounder than the body.
    float cz = spow(std::cos(theta), 2.0f / 4.0f), cy = spow(std::sin(theta), 2.0f / 4.0f);
    return {x, base + (roof - base) * cy, width * cz * (1 - 0.22f * cy)};
}

// Makes the triangles of a closed-ish surface face away from the given inside point.
void orientAway(Mesh& m, Vec3 inside) {
    // Sums over all vertices, so the surface is flipped as a whole or not at all, even if parts of
    // it curve back towards the inside point. The mesh needs its normals already; a score of zero
    // leaves it as it is.
    float score = 0;
    for (size_t i = 0; i < m.positions.size(); ++i)
        score += dot(m.normals[i], m.positions[i] - inside);
    if (score < 0)
        m.flipWinding();
}

// Colours a copy and merges it under the name, creating the part on first use. Calls with the same
// name grow one mesh, which is how all four tyres end up in a single part while each piece keeps
// its own vertex colour.
void add(std::map<std::string, Mesh>& parts, const std::string& name, const Mesh& mesh,
         std::array<float, 4> color) {
    Mesh m = mesh;
    m.setColor(color);
    parts[name].append(m);
}

std::string side(float z) {
    return z < 0 ? "L" : "R";
}

// True when a triangle's centroid lies in the cylinder cut for a wheel. The |z| limit spares the
// middle of the car between the wheels. The factor 0.995 shrinks the tested radius to about 0.444,
// so slivers whose corners were moved onto the arch circle, with centroids barely inside it,
// survive.
bool inArch(Vec3 c) {
    for (float wx : {-kWheelX, kWheelX})
        if ((c.x - wx) * (c.x - wx) + (c.y - kWheelY) * (c.y - kWheelY) <
                kArchRadius * kArchRadius * 0.995f &&
            std::abs(c.z) > 0.35f)
            return true;
    return false;
}

// The order of the tests decides: facing down wins over height, height over facing up, and only
// the rest is split into sides and ends. A centroid (0, 0.6, 0.9) with normal (0, 0, 1) passes the
// first three tests, counts as a side and becomes "DoorFR-Body_CarPaint".
std::string bodyPart(Vec3 c, Vec3 n) {
    if (n.y < -0.6f)
        return "Underbody_Dark";
    if (c.y < 0.34f)
        return "Sills_Dark";
    if (n.y > 0.6f) {
        if (c.x > 0.7f)
            return "Hood_CarPaint";
        if (c.x < -1.45f)
            return "Trunk_CarPaint";
        return "Body-Top_CarPaint";
    }
    // Side panels run from front to back, each test relying on the one before: fender above x =
    // 0.7, front door down to -0.3, rear door down to -1.3, then the quarter panel.
    if (std::abs(n.z) >= std::abs(n.x)) {
        if (c.x > 0.7f)
            return "Fender" + std::string("F") + side(c.z) + "_CarPaint";
        if (c.x > -0.3f)
            return "DoorF" + side(c.z) + "-Body_CarPaint";
        if (c.x > -1.3f)
            return "DoorR" + side(c.z) + "-Body_CarPaint";
        return "QuarterR" + side(c.z) + "_CarPaint";
    }
    return n.x > 0 ? "BumperFront_CarPaint" : "BumperRear_CarPaint";
}

std::string cabinPart(Vec3 c, Vec3 n) {
    if (n.y > 0.8f && c.x > -1.0f && c.x < 0.15f)
        return "Roof_CarPaint";
    if (c.x > 0.15f && n.x > 0.3f)
        return "Windshield_DarkGlass";
    if (c.x < -1.0f && n.x < -0.3f)
        return "RearWindow_DarkGlass";
    // The pillar is a band 0.1 wide centred on x = -0.3, the same x at which bodyPart divides
    // front and rear doors. Cabin rows are about 0.029 apart, so the band spans only about three
    // of them; a much narrower one could miss every centroid.
    if (std::abs(c.x + 0.3f) < 0.05f && std::abs(n.z) > 0.5f)
        return "PillarsB_DarkGloss";
    return "SideWindows_DarkGlass";
}

// Splits a surface into named parts by a classifier of each triangle.
void classify(std::map<std::string, Mesh>& parts, const Mesh& mesh, std::string (*classifier)(Vec3, Vec3),
              bool dropArches) {
    // First pass: collect the names that occur, using the map as a sorted set whose values are
    // ignored. The second pass filters the mesh once per name.
    std::map<std::string, bool> names;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        Vec3 c = (mesh.positions[mesh.indices[i]] + mesh.positions[mesh.indices[i + 1]] +
                  mesh.positions[mesh.indices[i + 2]]) *
                 (1.0f / 3.0f);
        // This normal comes from the winding, so orientAway has to run before classify; with
        // reversed triangles the roof side would be sorted as underbody.
        Vec3 n = normalize(cross(mesh.positions[mesh.indices[i + 1]] - mesh.positions[mesh.indices[i]],
                                 mesh.positions[mesh.indices[i + 2]] - mesh.positions[mesh.indices[i]]));
        names[classifier(c, n)] = true;
    }
    for (const auto& [name, unused] : names) {
        Mesh part = filterTriangles(mesh, [&](Vec3 c, Vec3 avg) {
            if (dropArches && inArch(c))
                return false;
            return classifier(c, avg) == name;
        });
        // A name found in the first pass can lose all its triangles to the wheel arches; skipping
        // it avoids an empty part.
        if (part.empty())
            continue;
        // The text after the last underscore is the material: "DoorFL-Body_CarPaint" gives
        // "CarPaint". Panel names may therefore use hyphens freely, but an underscore only before
        // the material.
        std::string material = name.substr(name.rfind('_') + 1);
        add(parts, name, part,
            material == "CarPaint"    ? kPaint
            : material == "DarkGloss" ? kDarkGlossTint
                                      : kDarkTint);
    }
}

// Closes a ring of vertices with a fan around their average point. The ring's positions are copied
// with the flat normal, so the cap gets a hard edge against the smooth surface. The loop must be
// in order around the ring and not empty, since its size is a divisor.
Mesh capFan(const Mesh& ring, const std::vector<uint32_t>& loop, Vec3 normal) {
    Mesh m;
    Vec3 centre;
    for (uint32_t i : loop)
        centre = centre + ring.positions[i];
    centre = centre * (1.0f / float(loop.size()));
    uint32_t c = m.addVertex(centre, normal, 0.5f, 0.5f);
    for (uint32_t i : loop)
        m.addVertex(ring.positions[i], normal, 0.5f, 0.5f);
    // Vertex 0 is the centre and the ring starts at 1. The modulo joins the end to the start: with
    // 72 entries the last triangle uses 72 and 1.
    for (uint32_t i = 0; i < loop.size(); ++i)
        m.addTriangle(c, 1 + i, 1 + (i + 1) % uint32_t(loop.size()));
    // The first triangle speaks for the whole fan, as all run the same way round. Swapping indices
    // directly leaves the given normals untouched.
    if (dot(cross(m.positions[1] - centre, m.positions[2] - centre), normal) < 0)
        for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
            std::swap(m.indices[i + 1], m.indices[i + 2]);
    return m;
}

void buildBody(std::map<std::string, Mesh>& parts) {
    const int around = 72, stations = 110;
    Mesh body = gridSurface(around, stations, true, bodySurface);
    orientAway(body, {0, 0.6f, 0});
    // Pull the vertices next to each wheel arch onto its circle, so the cut
    // along the arch is a clean curve instead of a staircase of triangles.
    for (Vec3& p : body.positions)
        for (float wx : {-kWheelX, kWheelX}) {
            float dx = p.x - wx, dy = p.y - kWheelY, d = std::sqrt(dx * dx + dy * dy);
            // Catches vertices between 0.41 and 0.48 from the wheel centre and slides them
            // radially to 0.445. The |z| limit matches inArch, and the move must come before
            // classify, which cuts along this circle. The two wheels are 2.64 apart, so no vertex
            // is caught by both.
            if (std::abs(p.z) > 0.35f && d > 0 && std::abs(d - kArchRadius) < 0.035f) {
                p.x = wx + dx / d * kArchRadius;
                p.y = kWheelY + dy / d * kArchRadius;
            }
        }
    classify(parts, body, bodyPart, true);
    std::vector<uint32_t> tail, nose;
    for (int i = 0; i < around; ++i) {
        tail.push_back(uint32_t(i));
        // Vertices are stored row by row, 72 to a row, so the nose ring is the last row, 7848 to
        // 7919, and the tail ring is the first.
        nose.push_back(uint32_t((stations - 1) * around + i));
    }
    add(parts, "Tail_CarPaint", capFan(body, tail, {-1, 0, 0}), kPaint);
    add(parts, "Nose_CarPaint", capFan(body, nose, {1, 0, 0}), kPaint);

    Mesh cabin = gridSurface(44, 72, false, cabinSurface);
    orientAway(cabin, {-0.4f, 0.9f, 0});
    classify(parts, cabin, cabinPart, false);

    // Dark liners fill the wheel arches cut out of the body.
    for (float wx : {-kWheelX, kWheelX})
        for (float s : {-1.0f, 1.0f}) {
            Mesh liner = gridSurface(40, 6, false, [&](float u, float v) {
                // Sweeps from about -14 to 194 degrees, a little more than a half circle, so the
                // liner's edges reach below the wheel centre, to y of about 0.25.
                float a = kPi * (-0.08f + 1.16f * u);
                float z = s * (0.42f + 0.48f * v);
                return Vec3{wx + kArchRadius * std::cos(a), kWheelY + kArchRadius * std::sin(a), z};
            });
            orientAway(liner, {wx, kWheelY + 0.2f, s * 0.6f}); // faces out of the arch
            // orientAway left the liner facing outwards from the wheel; the flip turns its visible
            // side to the wheel, where it is seen through the cut arch.
            liner.flipWinding();
            add(parts, "ArchLiners_Dark", liner, kDarkTint);
        }
}

// A wheel on the right side (outer face towards +z), centred at the origin.
void buildWheel(std::map<std::string, Mesh>& parts, Vec3 centre, bool leftSide) {
    // Every wheel piece is modelled for the right side and passes through here. For the left side
    // z is mirrored, which also reverses the triangles, so two indices are swapped back; the
    // normals are already right after their own mirroring.
    auto place = [&](Mesh m) {
        m.transform(
            [&](Vec3 p) {
                return Vec3{p.x, p.y, leftSide ? -p.z : p.z} + centre;
            },
            [&](Vec3 n) {
                return Vec3{n.x, n.y, leftSide ? -n.z : n.z};
            });
        if (leftSide)
            for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
                std::swap(m.indices[i + 1], m.indices[i + 2]);
        return m;
    };
    std::vector<std::array<float, 2>> tyre;
    const float inner = 0.25f, outer = 0.36f, half = 0.115f;
    tyre.push_back({inner, -half + 0.02f});
    for (int i = 0; i <= 6; ++i) { // inner sidewall bulge
        float t = float(i) / 6.0f;
        // The sine bulges the sidewall by 0.012 at mid height: t = 0.5 gives radius 0.29 and z =
        // -0.127, while both ends stay at -0.115.
        tyre.push_back({inner + (outer - 0.03f - inner) * t, -half - 0.012f * std::sin(t * kPi)});
    }
    // Starts at 1 because step 0 would repeat the sidewall's last point, radius 0.33 and z =
    // -0.115.
    for (int i = 1; i <= 5; ++i) { // shoulder
        float a = -kPi * 0.5f + kPi * 0.5f * float(i) / 5.0f;
        tyre.push_back({outer - 0.03f + 0.03f * std::cos(a), -half + 0.03f + 0.03f * std::sin(a)});
    }
    // Dividing by 7 but stopping at 6 leaves the tread one step short of z = 0.085; step 0 of the
    // next shoulder supplies that point.
    for (int i = 1; i <= 6; ++i) // tread
        tyre.push_back({outer, -half + 0.03f + (2 * half - 0.06f) * float(i) / 7.0f});
    for (int i = 0; i <= 5; ++i) {
        float a = kPi * 0.5f * float(i) / 5.0f;
        tyre.push_back({outer - 0.03f + 0.03f * std::cos(a), half - 0.03f + 0.03f * std::sin(a)});
    }
    for (int i = 1; i <= 6; ++i) {
        float t = float(i) / 6.0f;
        tyre.push_back({outer - 0.03f - (outer - 0.03f - inner) * t, half + 0.012f * std::sin(t * kPi)});
    }
    add(parts, "Wheels-Tire_Tire", place(revolve(tyre, 56)), kTyreTint);

    // Rim: a dark dish behind five chrome spokes, a chrome lip and hub.
    std::vector<std::array<float, 2>> dish{{0.252f, -0.09f}, {0.252f, 0.06f}, {0.235f, 0.065f},
                                           {0.2f, 0.05f},    {0.08f, 0.045f}, {0.05f, 0.06f}};
    add(parts, "Wheels-RimFace_DarkGloss", place(revolve(dish, 60)), kDarkGlossTint);
    std::vector<std::array<float, 2>> lip{
        {0.235f, 0.066f}, {0.248f, 0.09f}, {0.262f, 0.1f}, {0.27f, 0.092f}, {0.262f, 0.07f}};
    add(parts, "Wheels-Rim_Chrome", place(revolve(lip, 56)), {1, 1, 1, 1});
    std::vector<std::array<float, 2>> hub{{0.07f, 0.05f}, {0.068f, 0.085f}, {0.05f, 0.1f}, {0.0f, 0.104f}};
    add(parts, "Wheels-Hub_Chrome", place(revolve(hub, 36)), {1, 1, 1, 1});
    for (int k = 0; k < 5; ++k) {
        float a = 2 * kPi * float(k) / 5.0f + 0.3f;
        Mesh spoke = ellipsoid({0, 0, 0}, {0.095f, 0.022f, 0.014f}, 16, 8);
        spoke.transform(
            [&](Vec3 p) {
                // Shifts the spoke out so it spans radii 0.055 to 0.245, from within the hub to
                // the lip, and slopes it back by 8 % of the radius. The rotation by a then puts it
                // in its place among the five.
                Vec3 q{p.x + 0.15f, p.y, p.z + 0.075f - (p.x + 0.15f) * 0.08f};
                return Vec3{q.x * std::cos(a) - q.y * std::sin(a), q.x * std::sin(a) + q.y * std::cos(a),
                            q.z};
            },
            [&](Vec3 n) {
                return Vec3{n.x * std::cos(a) - n.y * std::sin(a), n.x * std::sin(a) + n.y * std::cos(a),
                            n.z};
            });
        add(parts, "Wheels-Rim_Chrome", place(spoke), {1, 1, 1, 1});
    }
    std::vector<std::array<float, 2>> brake{{0.1f, -0.04f}, {0.2f, -0.04f}, {0.2f, -0.02f}, {0.1f, -0.02f}};
    add(parts, "Brakes_Dark", place(revolve(brake, 48)), kDarkTint);
}

// A textured licence plate facing along `normal`, text running along `right`.
Mesh plateQuad(Vec3 centre, Vec3 right, Vec3 normal, float width, float height) {
    // The order of the operands matters: for the front plate, normal (1, 0, 0) and right (0, 0,
    // -1) give up = (0, 1, 0). Swapped, the text would stand on its head.
    Vec3 up = cross(normal, right);
    Mesh m;
    Vec3 hw = right * (width * 0.5f), hh = up * (height * 0.5f);
    uint32_t a = m.addVertex(centre - hw + hh, normal, 0, 0); // glTF texture space: v grows downwards
    uint32_t b = m.addVertex(centre + hw + hh, normal, 1, 0);
    uint32_t c = m.addVertex(centre + hw - hh, normal, 1, 1);
    uint32_t d = m.addVertex(centre - hw - hh, normal, 0, 1);
    m.addTriangle(a, d, c);
    m.addTriangle(a, c, b);
    if (dot(cross(m.positions[d] - m.positions[a], m.positions[c] - m.positions[a]), normal) < 0)
        m.flipWinding(), m.normals.assign(4, normal);
    return m;
}

void buildDetails(std::map<std::string, Mesh>& parts) {
    const std::array<float, 4> white{1, 1, 1, 1};
    for (float s : {-1.0f, 1.0f}) {
        add(parts, "Headlights_WhiteReflector", ellipsoid({2.0f, 0.70f, s * 0.60f}, {0.15f, 0.065f, 0.2f}),
            white);
        add(parts, "Indicators_OrangeReflector", ellipsoid({1.93f, 0.67f, s * 0.82f}, {0.11f, 0.04f, 0.07f}),
            white);
        add(parts, "Taillights_RedReflector", ellipsoid({-2.02f, 0.80f, s * 0.58f}, {0.11f, 0.065f, 0.24f}),
            white);
        add(parts, "ReverseLights_WhiteReflector",
            ellipsoid({-2.07f, 0.76f, s * 0.30f}, {0.06f, 0.04f, 0.07f}), white);
        add(parts, "FogLamps_ClearGlass", ellipsoid({2.04f, 0.33f, s * 0.60f}, {0.07f, 0.05f, 0.08f}), white);
        add(parts, "Mirrors_DarkGloss", ellipsoid({0.44f, 1.06f, s * 0.9f}, {0.08f, 0.055f, 0.1f}),
            kDarkGlossTint);
        // The thickness is added after multiplying by s, so min stays below max on both sides: for
        // s = -1 z runs from -0.86 to -0.82.
        add(parts, "Mirrors_DarkGloss",
            box({0.42f, 0.96f, s * 0.84f - 0.02f}, {0.47f, 1.04f, s * 0.84f + 0.02f}), kDarkGlossTint);
        for (float x : {0.05f, -0.8f})
            add(parts, "DoorHandles_Chrome",
                box({x - 0.09f, 0.82f, s * 0.88f - 0.02f}, {x + 0.09f, 0.85f, s * 0.88f + 0.02f}), white);
    }
    // Grille: chrome frame, dark mesh and slats.
    const float gx = 2.1f;
    add(parts, "Grille-Mesh_Dark", box({gx - 0.05f, 0.46f, -0.36f}, {gx + 0.02f, 0.66f, 0.36f}), kDarkTint);
    add(parts, "Grille_Chrome", box({gx, 0.655f, -0.38f}, {gx + 0.04f, 0.68f, 0.38f}), white);
    add(parts, "Grille_Chrome", box({gx, 0.44f, -0.38f}, {gx + 0.04f, 0.465f, 0.38f}), white);
    add(parts, "Grille_Chrome", box({gx, 0.44f, -0.40f}, {gx + 0.04f, 0.68f, -0.375f}), white);
    add(parts, "Grille_Chrome", box({gx, 0.44f, 0.375f}, {gx + 0.04f, 0.68f, 0.40f}), white);
    for (int i = 0; i < 4; ++i) {
        // Slats start at 0.49, 0.54, 0.59 and 0.64; the top of the last, 0.655, meets the lower
        // edge of the upper frame bar.
        float y = 0.49f + 0.05f * float(i);
        add(parts, "Grille-Slats_DarkGloss", box({gx, y, -0.36f}, {gx + 0.03f, y + 0.015f, 0.36f}),
            kDarkGlossTint);
    }
    // Licence plates, read from in front of and behind the car.
    add(parts, "PlateFront_Plate", plateQuad({2.135f, 0.36f, 0}, {0, 0, -1}, {1, 0, 0}, 0.52f, 0.114f),
        white);
    add(parts, "PlateRear_Plate", plateQuad({-2.125f, 0.56f, 0}, {0, 0, 1}, {-1, 0, 0}, 0.52f, 0.114f),
        white);
    // Each mount's outer face lies 0.005 behind its plate, which keeps the two surfaces from
    // coinciding, and shows as a narrow border around it.
    add(parts, "PlateMounts_Dark", box({2.11f, 0.295f, -0.28f}, {2.13f, 0.425f, 0.28f}), kDarkTint);
    add(parts, "PlateMounts_Dark", box({-2.12f, 0.495f, -0.28f}, {-2.10f, 0.625f, 0.28f}), kDarkTint);
    // Exhaust tip.
    Mesh exhaust = revolve({{0.045f, 0.0f}, {0.045f, 0.12f}, {0.035f, 0.12f}, {0.035f, 0.02f}}, 32);
    exhaust.transform(
        [](Vec3 p) {
            return Vec3{-2.16f + p.z, 0.27f + p.y, 0.5f + p.x};
        },
        [](Vec3 n) {
            return Vec3{n.z, n.y, n.x};
        });
    // Exchanging x and z is a reflection and turns the triangles inside out. The winding is
    // restored first, because the normals are then cleared and rebuilt from the triangles.
    exhaust.flipWinding();
    exhaust.normals = std::vector<Vec3>(exhaust.normals.size());
    exhaust.computeSmoothNormals();
    add(parts, "Exhaust_Chrome", exhaust, white);

    // Interior: seats, dashboard and steering wheel behind the tinted glass.
    for (float s : {-1.0f, 1.0f}) {
        add(parts, "Seats_Dark", box({-0.62f, 0.42f, s * 0.38f - 0.2f}, {-0.1f, 0.58f, s * 0.38f + 0.2f}),
            kDarkTint);
        add(parts, "Seats_Dark", box({-0.7f, 0.58f, s * 0.38f - 0.2f}, {-0.56f, 1.12f, s * 0.38f + 0.2f}),
            kDarkTint);
    }
    add(parts, "Seats_Dark", box({-1.32f, 0.42f, -0.68f}, {-0.86f, 0.6f, 0.68f}), kDarkTint);
    add(parts, "Seats_Dark", box({-1.4f, 0.6f, -0.68f}, {-1.26f, 1.08f, 0.68f}), kDarkTint);
    add(parts, "Dashboard_DarkGloss", box({0.25f, 0.78f, -0.76f}, {0.62f, 0.95f, 0.76f}), kDarkGlossTint);
    Mesh wheel = torus(0.17f, 0.022f, 40, 10);
    wheel.append(box({-0.01f, -0.16f, -0.012f}, {0.01f, 0.16f, 0.012f}));
    const float tilt = 0.45f;
    wheel.transform(
        [&](Vec3 p) {
            // Torus lies in the xy plane; turn it to face the driver (towards -x), then tilt.
            Vec3 q{p.z, p.y, p.x};
            // Tilts about the z axis, then moves the wheel in front of the left seat, whose centre
            // is also at z = -0.38. The top of the rim leans forward: (0, 0.17, 0) lands at about
            // x = 0.19, y = 1.10.
            return Vec3{0.12f + q.x * std::cos(tilt) + q.y * std::sin(tilt),
                        0.95f - q.x * std::sin(tilt) + q.y * std::cos(tilt), -0.38f + q.z};
        },
        [&](Vec3 n) {
            Vec3 q{n.z, n.y, n.x};
            return Vec3{q.x * std::cos(tilt) + q.y * std::sin(tilt),
                        -q.x * std::sin(tilt) + q.y * std::cos(tilt), q.z};
        });
    wheel.flipWinding();
    for (auto& n : wheel.normals)
        n = -n; // mirroring flipped the winding; the normals were already outward
    add(parts, "SteeringWheel_Dark", wheel, kDarkTint);
}

Mesh shadowPlane() {
    // The turntable floor, in the car's own frame so its shadow lines up.
    Mesh m;
    const int segments = 128;
    const float r = kShadowPlaneRadius;
    uint32_t c = m.addVertex({0, 0.002f, 0}, {0, 1, 0}, 0.5f, 0.5f);
    for (int i = 0; i < segments; ++i) {
        float a = 2 * kPi * float(i) / float(segments);
        float x = r * std::cos(a), z = r * std::sin(a);
        // Maps the square around the disc onto the texture: x = -r gives 0, the centre 0.5 and x =
        // r gives 1, likewise for z.
        m.addVertex({x, 0.002f, z}, {0, 1, 0}, x / (2 * r) + 0.5f, z / (2 * r) + 0.5f);
    }
    // The next rim vertex comes before the current one so that the triangles face up; the modulo
    // closes the circle.
    for (int i = 0; i < segments; ++i)
        m.addTriangle(c, uint32_t(1 + (i + 1) % segments), uint32_t(1 + i));
    return m;
}

Mesh skyDome() {
    // A large sphere seen from inside; its texture is the environment sphere
    // map, looked up by direction so the sky matches the reflections.
    Mesh m = ellipsoid({0, 0, 0}, {80, 80, 80}, 64, 48);
    // A quarter turn about x, not a mirror, so the winding survives it, unlike the axis swaps in
    // buildDetails.
    m.transform([](Vec3 p) { return Vec3{p.x, p.z, -p.y}; }, [](Vec3 n) { return Vec3{n.x, n.z, -n.y}; });
    for (size_t i = 0; i < m.positions.size(); ++i) {
        Vec3 d = normalize(m.positions[i]);
        float s, t;
        sphereMapCoordinate({d.x, d.y, -d.z}, s, t);
        m.uvs[i] = {s, 1 - t};
    }
    // The camera is inside the sphere, so the triangles have to face inwards.
    m.flipWinding();
    return m;
}

} // namespace

std::vector<SceneNode> buildShowroom() {
    std::map<std::string, Mesh> parts;
    buildBody(parts);
    for (float wx : {-kWheelX, kWheelX})
        for (bool left : {true, false})
            buildWheel(parts, {wx, kWheelY, left ? -kWheelZ : kWheelZ}, left);
    buildDetails(parts);
    // Added to the parts so that it is turned together with the car.
    add(parts, "ShadowPlane_ShadowPlane", shadowPlane(), {1, 1, 1, 1});

    const float ca = std::cos(kCarYaw), sa = std::sin(kCarYaw);
    // A pure rotation about y, so one function serves both points and normals. The car's front (1,
    // 0, 0) becomes about (0.82, 0, -0.57).
    auto yaw = [&](Vec3 p) { return Vec3{p.x * ca + p.z * sa, p.y, -p.x * sa + p.z * ca}; };
    std::vector<SceneNode> nodes;
    // The map iterates in name order, so the node order does not depend on the order of the build
    // calls. Meshes are moved out, leaving parts unusable afterwards.
    for (auto& [name, mesh] : parts) {
        mesh.transform(yaw, yaw);
        nodes.push_back({name, std::move(mesh)});
    }
    nodes.push_back({"Skybox_Skybox", skyDome()});
    return nodes;
}

// Each name here is the suffix of at least one node name built above, so renaming a material means
// changing both places. Values left out at the end of a row take the defaults of LoaderMaterial.
std::vector<LoaderMaterial> showroomMaterials() {
    return {
        {"CarPaint", {0.60f, 0.035f, 0.045f, 1}, 0.6f, 0.25f},
        {"DarkGlass", {0.05f, 0.06f, 0.07f, 1}, 0.0f, 0.05f},
        {"DarkGloss", {0.08f, 0.08f, 0.09f, 1}, 0.0f, 0.2f},
        {"Dark", {0.12f, 0.12f, 0.12f, 1}, 0.0f, 0.7f},
        {"Chrome", {0.95f, 0.95f, 0.95f, 1}, 1.0f, 0.05f},
        {"Plate", {1, 1, 1, 1}, 0.0f, 0.4f, {0, 0, 0}, "plate-halden.png", "plate-halden-normal.png"},
        {"Tire", {0.06f, 0.06f, 0.06f, 1}, 0.0f, 0.9f, {0, 0, 0}, "", "tire-normal.png"},
        {"ShadowPlane", {1, 1, 1, 1}, 0.0f, 1.0f, {0, 0, 0}, "shadow-car-2.png", "", true},
        {"Skybox", {1, 1, 1, 1}, 0.0f, 1.0f, {0, 0, 0}, "venice1-env-spec0_05-512.png"},
        {"WhiteReflector", {1.0f, 1.0f, 0.95f, 1}, 0.0f, 0.1f, {0.9f, 0.9f, 0.85f}},
        {"RedReflector", {0.8f, 0.02f, 0.02f, 1}, 0.0f, 0.1f, {0.6f, 0.0f, 0.0f}},
        {"OrangeReflector", {1.0f, 0.45f, 0.02f, 1}, 0.0f, 0.1f, {0.7f, 0.3f, 0.0f}},
        {"ClearGlass", {0.9f, 0.92f, 0.95f, 0.35f}, 0.0f, 0.02f, {0, 0, 0}, "", "", true},
    };
}

} // namespace assetgen

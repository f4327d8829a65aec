/*
 * Draws the material textures, normal maps, plate, shadow and cursor ring in code and writes those
 * requested. Shapes are drawn as coverage layers, then either painted onto an image from back to
 * front or treated as heights that normalMapFromHeight() turns into slopes. The plate's colour and
 * normal map share plateLetters(), and both shadow images share shadowDensity(), so each pair
 * lines up.
 */
#include "textures.h"

#include "canvas.h"
#include "environment.h"
#include "noise.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace assetgen {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Tangent-space normal map from a height function over [0,1)^2 (wrapping).
Image normalMapFromHeight(int w, int h, float strength, const std::function<float(float, float)>& height) {
    // Heights are sampled once per pixel centre and kept, so the second pass reads neighbours
    // without calling height() again.
    std::vector<float> hf(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            hf[static_cast<size_t>(y) * w + x] = height((x + 0.5f) / float(w), (y + 0.5f) / float(h));
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Adding the size before the modulo makes index -1 the last row or column, so a
            // periodic height function gives a map that tiles without a seam.
            auto at = [&](int i, int j) { return hf[static_cast<size_t>((j + h) % h) * w + (i + w) % w]; };
            // The slope is measured per texel, so the same height function at twice the resolution
            // needs twice the strength to look equally deep. Flat ground gives (0.5, 0.5, 1).
            float dx = (at(x + 1, y) - at(x - 1, y)) * 0.5f * strength;
            float dy = (at(x, y - 1) - at(x, y + 1)) * 0.5f * strength; // green points up the image
            float len = std::sqrt(dx * dx + dy * dy + 1);
            img.at(x, y) = {(-dx / len) * 0.5f + 0.5f, (-dy / len) * 0.5f + 0.5f, (1 / len) * 0.5f + 0.5f, 1};
        }
    return img;
}

// Separable box blur applied three times: close to a Gaussian.
void blur(std::vector<float>& v, int w, int h, int radius) {
    // Each direction reads one buffer and writes the other, so blurred values never feed back into
    // the same sweep. Reads past the edge repeat the border pixel, and the three passes together
    // reach 3 * radius pixels.
    std::vector<float> tmp(v.size());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float s = 0;
                for (int k = -radius; k <= radius; ++k)
                    s += v[static_cast<size_t>(y) * w + std::clamp(x + k, 0, w - 1)];
                tmp[static_cast<size_t>(y) * w + x] = s / float(2 * radius + 1);
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float s = 0;
                for (int k = -radius; k <= radius; ++k)
                    s += tmp[static_cast<size_t>(std::clamp(y + k, 0, h - 1)) * w + x];
                v[static_cast<size_t>(y) * w + x] = s / float(2 * radius + 1);
            }
    }
}

// Tread: a centre rib and chevron blocks; u runs around the tyre, v across it.
float treadHeight(float u, float v) {
    float across = std::abs(v - 0.5f) * 2; // 0 at the centre line, 1 at the shoulders
    // 48 whole blocks per turn make the pattern meet itself at u = 1. The term in across slants
    // the grooves, mirrored about the centre line. A groove covers 0.12 on each side of a whole
    // phase, so 24 % of the pitch.
    float phase = u * 48 + across * 1.4f;
    float groove = std::abs(phase - std::round(phase));
    float blocks = groove < 0.12f ? 0.0f : 1.0f;
    // These bands and the shoulders below replace the block pattern, including its cross grooves.
    if (across < 0.1f || (across > 0.46f && across < 0.54f))
        blocks = 0.2f; // circumferential grooves
    if (across > 0.92f)
        blocks = 0.6f;
    return blocks;
}

// Two sets of diagonal creases cross, and the lower of the two heights wins. At u = v = 0 both
// distances are 0.5, giving a peak of 1; the height falls to 0 on the creases.
float diamondHeight(float u, float v) {
    float a = std::abs(std::fmod(u * 12 + v * 12, 1.0f) - 0.5f);
    // fmod keeps the sign of its first operand, so the 100 keeps it positive: u = 0, v = 1 gives
    // 88 instead of -12.
    float b = std::abs(std::fmod(u * 12 - v * 12 + 100, 1.0f) - 0.5f);
    return std::min(a, b) * 2;
}

constexpr int kPlateW = 1024, kPlateH = 224;

CoverageLayer plateLetters() {
    CoverageLayer l(kPlateW, kPlateH);
    const float height = 132, stroke = 22;
    float x0 = 150, width = StrokeText::advance("HALDEN", height, 0.34f);
    // Centres the word between x = 150, right of the blue band, and x = 994. The height and the
    // 0.34f must be the same in advance() and draw(), or the measured width would not fit.
    float x = x0 + (kPlateW - 30 - x0 - width) * 0.5f;
    StrokeText::draw(l, "HALDEN", {x, 178}, height, stroke, 0.34f);
    return l;
}

// Painted from back to front: body, band, stars, code letter, border, then the name on top.
Image plate() {
    Image img(kPlateW, kPlateH, Color{0, 0, 0, 0});
    CoverageLayer body(kPlateW, kPlateH);
    body.roundedRect({0, 0}, {float(kPlateW), float(kPlateH)}, 22);
    body.paint(img, Color{0.96f, 0.96f, 0.94f, 1});
    CoverageLayer band(kPlateW, kPlateH);
    band.roundedRect({10, 10}, {130, float(kPlateH) - 10}, 14);
    band.paint(img, Color{0.05f, 0.20f, 0.62f, 1});
    CoverageLayer stars(kPlateW, kPlateH);
    for (int i = 0; i < 12; ++i) {
        // Twelve discs at steps of 30 degrees around (70, 78), centred across the band, which runs
        // from x = 10 to 130.
        float a = float(i) / 12.0f * 2 * kPi;
        stars.disc({70 + 34 * std::cos(a), 78 + 34 * std::sin(a)}, 5);
    }
    stars.paint(img, Color{1.0f, 0.85f, 0.1f, 1});
    CoverageLayer code(kPlateW, kPlateH);
    StrokeText::draw(code, "H", {56, 196}, 44, 8);
    code.paint(img, Color{1, 1, 1, 1});
    CoverageLayer border(kPlateW, kPlateH);
    border.roundedRectOutline({8, 8}, {float(kPlateW) - 8, float(kPlateH) - 8}, 16, 7);
    border.paint(img, Color{0.08f, 0.08f, 0.08f, 1});
    plateLetters().paint(img, Color{0.06f, 0.06f, 0.07f, 1});
    // Fill the rounded corners with the plate colour so texture filtering at
    // the mesh border never shows black.
    for (int y = 0; y < kPlateH; ++y)
        for (int x = 0; x < kPlateW; ++x) {
            Color& c = img.at(x, y);
            // Blends the pixel over 0.08, the grey of the border, and makes it opaque: a fully
            // transparent corner becomes 0.08 in all three channels.
            c = Color{c.r * c.a + 0.08f * (1 - c.a), c.g * c.a + 0.08f * (1 - c.a),
                      c.b * c.a + 0.08f * (1 - c.a), 1};
        }
    return img;
}

Image plateNormal() {
    CoverageLayer letters = plateLetters();
    CoverageLayer frame(kPlateW, kPlateH);
    frame.roundedRectOutline({8, 8}, {float(kPlateW) - 8, float(kPlateH) - 8}, 16, 7);
    std::vector<float> h(static_cast<size_t>(kPlateW) * kPlateH);
    for (int y = 0; y < kPlateH; ++y)
        for (int x = 0; x < kPlateW; ++x)
            h[static_cast<size_t>(y) * kPlateW + x] = std::max(letters.at(x, y), frame.at(x, y));
    // Without the blur the raised edges would be near-vertical steps; it spreads each one into a
    // slope several texels wide.
    blur(h, kPlateW, kPlateH, 2);
    // The sampler is called at pixel centres, so int(u * kPlateW) gives back the original column.
    // The min guards the last index against rounding.
    return normalMapFromHeight(kPlateW, kPlateH, 6.0f, [&](float u, float v) {
        return h[static_cast<size_t>(std::min(int(v * kPlateH), kPlateH - 1)) * kPlateW +
                 std::min(int(u * kPlateW), kPlateW - 1)];
    });
}

// Contact shadow of the car, axis-aligned in the shadow plane's texture: the
// car's length runs along u, its width along v, centred. Returns the density.
std::vector<float> shadowDensity(int size) {
    std::vector<float> d(static_cast<size_t>(size) * size, 0.0f);
    // The texture spans the disc's bounding square, 9.2 units wide, so at 512 pixels one unit is
    // about 55.7 texels.
    const float texelsPerUnit = float(size) / (2 * kShadowPlaneRadius);
    CoverageLayer body(size, size);
    float c = size * 0.5f;
    body.roundedRect({c - 2.05f * texelsPerUnit, c - 0.86f * texelsPerUnit},
                     {c + 2.05f * texelsPerUnit, c + 0.86f * texelsPerUnit}, 0.45f * texelsPerUnit);
    CoverageLayer wheels(size, size);
    for (float wx : {-1.32f, 1.32f})
        for (float wz : {-0.76f, 0.76f})
            wheels.roundedRect({c + (wx - 0.28f) * texelsPerUnit, c + (wz - 0.11f) * texelsPerUnit},
                               {c + (wx + 0.28f) * texelsPerUnit, c + (wz + 0.11f) * texelsPerUnit},
                               0.08f * texelsPerUnit);
    std::vector<float> wide(d.size()), tight(d.size());
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            wide[static_cast<size_t>(y) * size + x] = body.at(x, y);
            tight[static_cast<size_t>(y) * size + x] = wheels.at(x, y);
        }
    // The body gets a wide, soft shadow and the tyres a tight one: radii of 15 and 2 texels at
    // size 512. The lower limit of 1 keeps a small texture blurred.
    blur(wide, size, size, std::max(1, int(0.28f * texelsPerUnit)));
    blur(tight, size, size, std::max(1, int(0.05f * texelsPerUnit)));
    // The body alone reaches 0.9. Under a tyre the sum can go up to 1.5, so it is capped at 1.
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = std::min(1.0f, wide[i] * 0.9f + tight[i] * 0.6f);
    return d;
}

// The colour is black everywhere; the density sits in alpha alone, so the floor shows through when
// blended.
Image shadowAlpha(int size) {
    auto d = shadowDensity(size);
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            img.at(x, y) = {0, 0, 0, d[static_cast<size_t>(y) * size + x]};
    return img;
}

// The same shadow on the floor of the turntable, for materials without blending.
Image shadowOpaque(int size) {
    auto d = shadowDensity(size);
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Maps the pixel to -1..1, so r is 1 at the rim of the disc and about 1.41 in the
            // corners of the texture.
            float u = (x + 0.5f) / float(size) * 2 - 1, v = (y + 0.5f) / float(size) * 2 - 1;
            float r = std::sqrt(u * u + v * v);
            float floor = 1.0f - 0.1f * r * r;                            // gentle vignette towards the rim
            float rim = std::exp(-std::pow((r - 0.975f) / 0.008f, 2.0f)); // polished edge of the platform
            float grain = (fbm(u * 40, v * 40, 3, 5) - 0.5f) * 0.03f;
            // Even the densest shadow keeps 15 % of the floor's brightness. The clamp matters at
            // the bright edge: at r = 0.975 the floor gives about 0.9 and the rim adds 0.5.
            float v0 = std::clamp(
                floor * (1 - d[static_cast<size_t>(y) * size + x] * 0.85f) + rim * 0.5f + grain, 0.0f, 1.0f);
            img.at(x, y) = {v0, v0, v0, 1};
        }
    return img;
}

} // namespace

Image cursorBillboard() {
    // Drawn at 1024 pixels and reduced by 4 to 256, which smooths the edges.
    const int s = 4, size = 256;
    Image img(size * s, size * s);
    CoverageLayer glow(size * s, size * s);
    // The wider, fainter glow goes on first, so that the solid ring covers its middle.
    glow.ring({size * s * 0.5f, size * s * 0.5f}, size * s * 0.40f, size * s * 0.10f);
    glow.paint(img, Color{0.2f, 0.45f, 1.0f, 0.25f});
    CoverageLayer ring(size * s, size * s);
    ring.ring({size * s * 0.5f, size * s * 0.5f}, size * s * 0.40f, size * s * 0.055f);
    ring.paint(img, Color{0.15f, 0.42f, 1.0f, 1.0f});
    return img.downsampled(s);
}

// A failed write clears ok but the remaining textures are still attempted. The two calls without
// the final 3 are the images whose pixels vary in alpha.
bool writeTextures(const Output& out) {
    bool ok = true;
    if (out.wants("white.png"))
        ok &= out.png("white.png", Image(16, 16, {1, 1, 1, 1}), 3);
    if (out.wants("gray.png"))
        ok &= out.png("gray.png", Image(16, 16, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}), 3);
    // 128, 128, 255 in bytes is the flat normal, pointing straight out of the surface.
    if (out.wants("normal.png"))
        ok &= out.png("normal.png", Image(16, 16, {128 / 255.0f, 128 / 255.0f, 1, 1}), 3);
    if (out.wants("cursor_billboard.png"))
        ok &= out.png("cursor_billboard.png", cursorBillboard());
    // A warmer, slightly softer sphere map for paint.
    if (out.wants("car_sem.png"))
        ok &= out.png("car_sem.png", sphereMap(512, 0.08f, {1.0f, 0.93f, 0.88f}), 3);

    if (out.wants("gltf/venice1-env-2k.png"))
        ok &= out.png("gltf/venice1-env-2k.png", sphereMap(2048, 0.0f), 3);
    if (out.wants("gltf/venice1-env-spec0_05-512.png"))
        ok &= out.png("gltf/venice1-env-spec0_05-512.png", sphereMap(512, 0.12f), 3);
    if (out.wants("gltf/venice1-env-spec0_1-256.png"))
        ok &= out.png("gltf/venice1-env-spec0_1-256.png", sphereMap(256, 0.28f), 3);
    if (out.wants("gltf/venice1-sem-512.png"))
        ok &= out.png("gltf/venice1-sem-512.png", sphereMap(512, 0.0f), 3);
    if (out.wants("gltf/tire-normal.png"))
        ok &= out.png("gltf/tire-normal.png", normalMapFromHeight(512, 128, 3.0f, treadHeight), 3);
    if (out.wants("gltf/diamonds-normal.png"))
        ok &= out.png("gltf/diamonds-normal.png", normalMapFromHeight(256, 256, 4.0f, diamondHeight), 3);
    if (out.wants("gltf/plate-halden.png"))
        ok &= out.png("gltf/plate-halden.png", plate(), 3);
    if (out.wants("gltf/plate-halden-normal.png"))
        ok &= out.png("gltf/plate-halden-normal.png", plateNormal(), 3);
    if (out.wants("gltf/shadow-car-2.png"))
        ok &= out.png("gltf/shadow-car-2.png", shadowAlpha(512));
    if (out.wants("gltf/shadow-car-2-opaque.png"))
        ok &= out.png("gltf/shadow-car-2-opaque.png", shadowOpaque(512), 3);
    return ok;
}

} // namespace assetgen

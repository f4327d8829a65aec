/*
 * Rasterises vector shapes and simple stroke letters into a grid of coverage values, then blends a
 * colour through that grid onto an image. Each drawing method works out a bounding box and a
 * distance function and hands both to shape, the one place that samples pixels and changes the
 * coverage. Lettering turns each glyph into polylines and takes the same path. Nothing reaches an
 * image until paint or paintGradient is called, so the order of drawing and erasing matters: an
 * erased disc cuts only what is already in the layer, and a later shape can fill it again.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace assetgen {

namespace {

// Projects p onto the line through a and b, clamps the position t to the segment and measures to
// that point. The clamp is what gives strokes their round ends. When a and b coincide, t stays 0
// and the result is the distance to a, so a zero-length stroke becomes a dot.
float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    float bx = b.x - a.x, by = b.y - a.y;
    float px = p.x - a.x, py = p.y - a.y;
    float len2 = bx * bx + by * by;
    float t = len2 > 0 ? std::clamp((px * bx + py * by) / len2, 0.0f, 1.0f) : 0.0f;
    float dx = px - bx * t, dy = py - by * t;
    return std::sqrt(dx * dx + dy * dy);
}

constexpr float kPi = std::numbers::pi_v<float>;

} // namespace

CoverageLayer::CoverageLayer(int width, int height)
    : w(width)
    , h(height)
    , cover(static_cast<size_t>(width) * height, 0.0f) {}

// The distance function is called only for pixels in the given box, widened by one pixel and
// clipped to the layer, so the box must enclose the whole shape or its edges are cut off. A box
// entirely outside the layer gives empty loops. Only the sign of the distance is used, so a
// function may return any negative value for inside.
template <typename Distance>
void CoverageLayer::shape(float minX, float minY, float maxX, float maxY, Distance distance, bool erase) {
    // Coverage from a signed distance (negative inside), sampled 4x4 per pixel
    // for smooth edges at icon sizes down to 16 pixels.
    int x0 = std::max(0, int(std::floor(minX)) - 1), y0 = std::max(0, int(std::floor(minY)) - 1);
    int x1 = std::min(w - 1, int(std::ceil(maxX)) + 1), y1 = std::min(h - 1, int(std::ceil(maxY)) + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            int inside = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                    if (distance(Vec2{x + (i + 0.5f) / 4.0f, y + (j + 0.5f) / 4.0f}) <= 0)
                        ++inside;
            // Eight of the sixteen samples inside give a coverage of 0.5.
            float c = inside / 16.0f;
            float& d = at(x, y);
            // Drawing keeps the larger coverage: 0.5 drawn over 0.75 leaves 0.75. Erasing caps it
            // at what the shape leaves free: c = 0.25 on a full pixel leaves 0.75, and c = 0
            // changes nothing.
            d = erase ? std::min(d, 1.0f - c) : std::max(d, c);
        }
}

void CoverageLayer::line(Vec2 a, Vec2 b, float width) {
    float r = width * 0.5f;
    shape(std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r,
          [&](Vec2 p) { return segmentDistance(p, a, b) - r; });
}

// Takes the nearest segment at each sample, so joints come out round and the path is one shape
// however often it crosses itself. Fewer than two points draw nothing.
void CoverageLayer::polyline(const std::vector<Vec2>& points, float width, bool closed) {
    if (points.size() < 2)
        return;
    float r = width * 0.5f;
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (Vec2 p : points) {
        minX = std::min(minX, p.x), minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    }
    size_t n = points.size();
    // A closed path has one more segment, whose end index wraps to point 0 through the modulo; an
    // open path never reaches that wrap.
    size_t segments = closed ? n : n - 1;
    shape(minX - r, minY - r, maxX + r, maxY + r, [&](Vec2 p) {
        float d = 1e9f;
        for (size_t i = 0; i < segments; ++i)
            d = std::min(d, segmentDistance(p, points[i], points[(i + 1) % n]));
        return d - r;
    });
}

void CoverageLayer::arc(Vec2 c, float radius, float from, float to, float width) {
    std::vector<Vec2> pts;
    // One step for about two pixels of arc length, and at least eight. A half circle of radius 40
    // is about 125.7 pixels long and gets 62 steps.
    int steps = std::max(8, int(std::abs(to - from) * radius / 2.0f));
    for (int i = 0; i <= steps; ++i) {
        float a = from + (to - from) * float(i) / float(steps);
        // The sine is subtracted because image rows run downwards while the angles turn
        // counter-clockwise on screen.
        pts.push_back({c.x + radius * std::cos(a), c.y - radius * std::sin(a)});
    }
    polyline(pts, width);
}

void CoverageLayer::ring(Vec2 c, float radius, float width) {
    float r = radius + width * 0.5f;
    shape(c.x - r, c.y - r, c.x + r, c.y + r, [&](Vec2 p) {
        float d = std::hypot(p.x - c.x, p.y - c.y);
        // The distance to the centre line of the stroke, less half the stroke width: negative
        // within the band on both sides of the circle.
        return std::abs(d - radius) - width * 0.5f;
    });
}

void CoverageLayer::disc(Vec2 c, float radius) {
    shape(c.x - radius, c.y - radius, c.x + radius, c.y + radius,
          [&](Vec2 p) { return std::hypot(p.x - c.x, p.y - c.y) - radius; });
}

void CoverageLayer::eraseDisc(Vec2 c, float radius) {
    shape(
        c.x - radius, c.y - radius, c.x + radius, c.y + radius,
        [&](Vec2 p) { return std::hypot(p.x - c.x, p.y - c.y) - radius; }, true);
}

// Signed distance to a box with rounded corners: the box is shrunk by radius on every side and the
// distance to that inner box is then reduced by radius. For a box from 0 to 10 with radius 2 the
// inner half size is 3; the point (10, 5) has qx = 2, qy = -3 and gives 2 - 2 = 0, on the edge,
// while the corner (10, 10) gives about 0.83, outside.
static float roundedBox(Vec2 p, Vec2 mn, Vec2 mx, float radius) {
    float cx = (mn.x + mx.x) * 0.5f, cy = (mn.y + mx.y) * 0.5f;
    float hx = (mx.x - mn.x) * 0.5f - radius, hy = (mx.y - mn.y) * 0.5f - radius;
    float qx = std::abs(p.x - cx) - hx, qy = std::abs(p.y - cy) - hy;
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

void CoverageLayer::roundedRect(Vec2 mn, Vec2 mx, float radius) {
    shape(mn.x, mn.y, mx.x, mx.y, [&](Vec2 p) { return roundedBox(p, mn, mx, radius); });
}

void CoverageLayer::roundedRectOutline(Vec2 mn, Vec2 mx, float radius, float width) {
    float r = width * 0.5f;
    // The absolute value turns the filled box into a band centred on its border, which is why the
    // bounds grow by half the width.
    shape(mn.x - r, mn.y - r, mx.x + r, mx.y + r,
          [&](Vec2 p) { return std::abs(roundedBox(p, mn, mx, radius)) - r; });
}

void CoverageLayer::polygon(const std::vector<Vec2>& pts) {
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (Vec2 p : pts) {
        minX = std::min(minX, p.x), minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    }
    size_t n = pts.size();
    shape(minX, minY, maxX, maxY, [&](Vec2 p) {
        bool inside = false;
        // Counts the edges crossed by a ray from p towards +x; an odd count means inside. The test
        // on the y values passes only edges whose ends lie on different sides of the ray, so
        // horizontal edges are skipped and the division never has a zero divisor.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            if ((pts[i].y > p.y) != (pts[j].y > p.y) &&
                p.x < (pts[j].x - pts[i].x) * (p.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
                inside = !inside;
        }
        return inside ? -1.0f : 1.0f;
    });
}

void CoverageLayer::paint(Image& image, const Color& color) const {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.blend(x, y, color, cover[static_cast<size_t>(y) * w + x]);
}

void CoverageLayer::paintGradient(Image& image, const Color& top, const Color& bottom) const {
    for (int y = 0; y < h; ++y) {
        // The gradient spans the height of the layer, not that of the shapes: in a layer of 5
        // rows, row 2 is the even mix. A layer one row high takes the top colour, which avoids
        // dividing by zero.
        Color c = mix(top, bottom, h > 1 ? float(y) / float(h - 1) : 0.0f);
        for (int x = 0; x < w; ++x)
            image.blend(x, y, c, cover[static_cast<size_t>(y) * w + x]);
    }
}

// ---- stroke lettering -------------------------------------------------------

namespace {

using Stroke = std::vector<Vec2>;
// Measured in units of the letter height, so the width is scaled together with the strokes.
struct Glyph {
    float width;
    std::vector<Stroke> strokes; // y up, 0..1
};

// Walks 24 equal steps from one angle to the other, both ends included. When to is less than from
// it runs clockwise, as the bowl of R does.
Stroke ellipseArc(float cx, float cy, float rx, float ry, float from, float to) {
    Stroke s;
    for (int i = 0; i <= 24; ++i) {
        float a = from + (to - from) * float(i) / 24.0f;
        s.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return s;
}

// Only the capitals listed here have strokes. Other characters, the space and lower-case letters
// included, draw nothing but still take up half a unit.
Glyph glyphFor(char c) {
    const float hp = kPi * 0.5f;
    switch (c) {
    case 'A':
        return {0.72f, {{{0, 0}, {0.36f, 1}, {0.72f, 0}}, {{0.13f, 0.36f}, {0.59f, 0.36f}}}};
    case 'D': {
        Stroke s{{0.18f, 1}, {0, 1}, {0, 0}, {0.18f, 0}};
        Stroke bowl = ellipseArc(0.18f, 0.5f, 0.46f, 0.5f, -hp, hp);
        return {0.64f, {s, bowl}};
    }
    case 'E':
        return {0.56f, {{{0.56f, 1}, {0, 1}, {0, 0}, {0.56f, 0}}, {{0, 0.5f}, {0.46f, 0.5f}}}};
    case 'H':
        return {0.62f, {{{0, 0}, {0, 1}}, {{0.62f, 0}, {0.62f, 1}}, {{0, 0.5f}, {0.62f, 0.5f}}}};
    case 'L':
        return {0.52f, {{{0, 1}, {0, 0}, {0.52f, 0}}}};
    case 'M':
        return {0.8f, {{{0, 0}, {0, 1}, {0.4f, 0.35f}, {0.8f, 1}, {0.8f, 0}}}};
    case 'N':
        return {0.64f, {{{0, 0}, {0, 1}, {0.64f, 0}, {0.64f, 1}}}};
    case 'O':
        return {0.8f, {ellipseArc(0.4f, 0.5f, 0.4f, 0.5f, 0, 2 * kPi)}};
    case 'R': {
        Stroke s{{0, 0}, {0, 1}, {0.3f, 1}};
        Stroke bowl = ellipseArc(0.3f, 0.74f, 0.3f, 0.26f, hp, -hp);
        return {0.62f, {s, bowl, {{0.3f, 0.48f}, {0, 0.48f}}, {{0.28f, 0.48f}, {0.62f, 0}}}};
    }
    case 'V':
        return {0.72f, {{{0, 1}, {0.36f, 0}, {0.72f, 1}}}};
    case 'Z':
        return {0.6f, {{{0, 1}, {0.6f, 1}, {0, 0}, {0.6f, 0}}}};
    case 'I':
        return {0.0f, {{{0, 0}, {0, 1}}}};
    case 'K':
        return {0.6f, {{{0, 0}, {0, 1}}, {{0.6f, 1}, {0.02f, 0.42f}}, {{0.2f, 0.6f}, {0.6f, 0}}}};
    default:
        return {0.5f, {}};
    }
}

} // namespace

// Spacing is counted between letters and not after the last, so this is the width to use for
// centring. For DE at height 100 and spacing 0.28 it is (0.64 + 0.28 + 0.56) * 100 = 148.
float StrokeText::advance(const char* text, float height, float spacing) {
    float x = 0;
    for (size_t i = 0, n = std::strlen(text); i < n; ++i)
        x += (glyphFor(text[i]).width + (i + 1 < n ? spacing : 0)) * height;
    return x;
}

void StrokeText::draw(CoverageLayer& layer, const char* text, Vec2 origin, float height, float strokeWidth,
                      float spacing) {
    float x = origin.x;
    for (const char* p = text; *p; ++p) {
        Glyph g = glyphFor(*p);
        for (const Stroke& s : g.strokes) {
            // Glyph points have y up from the baseline, so y is subtracted from the origin to suit
            // rows that run downwards.
            std::vector<Vec2> pts;
            for (Vec2 v : s)
                pts.push_back({x + v.x * height, origin.y - v.y * height});
            layer.polyline(pts, strokeWidth);
        }
        x += (g.width + spacing) * height;
    }
}

} // namespace assetgen

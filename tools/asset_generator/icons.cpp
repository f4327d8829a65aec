/*
 * Draws the icons and logos as vector strokes and writes the requested ones. Shapes are gathered
 * in a coverage layer, which is then painted onto the image in one colour or gradient; a part that
 * needs another colour gets its own layer. Layers are painted back to front, so the order of the
 * paint calls decides what covers what. The panel icons are drawn directly on a 128-unit square,
 * while the wordmarks and the application icon are drawn enlarged and filtered down.
 */
#include "icons.h"

#include "canvas.h"
#include "ico_writer.h"

#include <cmath>
#include <numbers>

namespace assetgen {

namespace {

constexpr int kIconSize = 128;
constexpr float kStroke = 7.0f;
constexpr float kPi = std::numbers::pi_v<float>;
// Light strokes for the dark panel, with the palette's highlight blue lifted a
// little so it stays legible on RGB 53, 53, 53.
const Color kInk{0.91f, 0.93f, 0.96f, 1.0f};
const Color kAccent{0.36f, 0.68f, 1.0f, 1.0f};
const Color kAccentSoft{0.36f, 0.68f, 1.0f, 0.28f};
const Color kCursorYellow{1.0f, 0.98f, 0.80f, 1.0f};

// Fits only images of kIconSize. Helpers that take an image, such as cube() and photoFrame(), size
// their layers from that image instead.
CoverageLayer layer() {
    return CoverageLayer(kIconSize, kIconSize);
}

// The open head is one stroke from barb to tip to barb. dir must have unit length, since it sets
// both the barb length and, turned a quarter, the spread. For tip {14, 96}, dir {-1, 0} and size
// 12 the barbs end at {26, 86.4} and {26, 105.6}.
void arrowHead(CoverageLayer& l, Vec2 tip, Vec2 dir, float size) {
    Vec2 n{-dir.y, dir.x};
    l.polyline({{tip.x - dir.x * size + n.x * size * 0.8f, tip.y - dir.y * size + n.y * size * 0.8f},
                tip,
                {tip.x - dir.x * size - n.x * size * 0.8f, tip.y - dir.y * size - n.y * size * 0.8f}},
               kStroke);
}

// Focus plane: a plane seen at an angle with the focus reticle on it.
Image focusPlaneIcon() {
    Image img(kIconSize, kIconSize);
    std::vector<Vec2> plane{{30, 26}, {98, 14}, {98, 102}, {30, 114}};
    auto fill = layer();
    fill.polygon(plane);
    fill.paint(img, Color{kInk.r, kInk.g, kInk.b, 0.10f});
    // The outline reuses the polygon's corners and is painted after the faint fill, so the fill
    // does not tint the edge.
    auto outline = layer();
    outline.polyline(plane, kStroke, true);
    outline.paint(img, kInk);
    auto reticle = layer();
    Vec2 c{64, 64};
    reticle.ring(c, 15, 6);
    reticle.line({c.x, c.y - 32}, {c.x, c.y - 22}, 6);
    reticle.line({c.x, c.y + 22}, {c.x, c.y + 32}, 6);
    // The side ticks end at x = 34 and x = 94, just within the plane's edges at 30 and 98; a wider
    // reticle would run into the outline.
    reticle.line({c.x - 30, c.y}, {c.x - 22, c.y}, 6);
    reticle.line({c.x + 22, c.y}, {c.x + 30, c.y}, 6);
    reticle.disc(c, 4);
    reticle.paint(img, kAccent);
    return img;
}

// Adds one eye to two layers, so that the caller can put several eyes in each and colour lids and
// pupils separately. The lids are two parabolas that meet at c.x - rw and c.x + rw and are rh away
// from the centre line in the middle.
void eye(CoverageLayer& outline, CoverageLayer& pupil, Vec2 c, float rw, float rh) {
    std::vector<Vec2> lid;
    for (int i = 0; i <= 32; ++i) {
        float t = -1.0f + 2.0f * float(i) / 32.0f;
        lid.push_back({c.x + t * rw, c.y - rh * (1 - t * t)});
    }
    // Runs back along the lower lid and leaves out i = 32 and i = 0: both corners are already in
    // the list, and the closed polyline joins the ends itself.
    for (int i = 31; i > 0; --i) {
        float t = -1.0f + 2.0f * float(i) / 32.0f;
        lid.push_back({c.x + t * rw, c.y + rh * (1 - t * t)});
    }
    outline.polyline(lid, 6, true);
    pupil.disc(c, 7.5f);
}

// Eye disparity: two eyes and the distance between them.
Image eyeDisparityIcon() {
    Image img(kIconSize, kIconSize);
    auto outline = layer();
    auto pupils = layer();
    eye(outline, pupils, {34, 50}, 25, 15);
    eye(outline, pupils, {94, 50}, 25, 15);
    outline.paint(img, kInk);
    pupils.paint(img, kAccent);
    auto arrow = layer();
    // The shaft stops 4 units short of each arrow tip, so its thick end does not blunt the point.
    // The two upright marks below stand at x = 34 and x = 94, the centres of the eyes.
    arrow.line({18, 96}, {110, 96}, kStroke);
    arrowHead(arrow, {14, 96}, {-1, 0}, 12);
    arrowHead(arrow, {114, 96}, {1, 0}, 12);
    arrow.line({34, 80}, {34, 110}, 4);
    arrow.line({94, 80}, {94, 110}, 4);
    arrow.paint(img, kInk);
    return img;
}

// Isometric cube; the top face is tinted so the shape reads as solid.
void cube(Image& img, Vec2 c, float s, const Color& ink, const Color& face, float stroke) {
    // The top corner lies 1.1 s above the centre, twice dy, which makes the top face a true
    // parallelogram; change both factors together. With s = 44 the corners are 41.8 to the side
    // and 24.2 up or down, and the top and bottom are 48.4 away.
    float dx = s * 0.95f, dy = s * 0.55f;
    Vec2 top{c.x, c.y - s * 1.1f}, ur{c.x + dx, c.y - dy}, lr{c.x + dx, c.y + dy},
        bottom{c.x, c.y + s * 1.1f}, ll{c.x - dx, c.y + dy}, ul{c.x - dx, c.y - dy};
    auto f = CoverageLayer(img.width(), img.height());
    f.polygon({top, ur, c, ul});
    f.paint(img, face);
    auto l = CoverageLayer(img.width(), img.height());
    l.polyline({top, ur, lr, bottom, ll, ul}, stroke, true);
    // Three edges from the centre to alternate corners turn the hexagon outline into a cube with
    // its top, left and right faces visible.
    l.line(c, ul, stroke);
    l.line(c, ur, stroke);
    l.line(c, bottom, stroke);
    l.paint(img, ink);
}

Image modelIcon() {
    Image img(kIconSize, kIconSize);
    cube(img, {64, 66}, 44, kInk, kAccentSoft, kStroke);
    return img;
}

// The 3D cursor as the viewer draws it: a light sphere inside a blue ring.
Image cursorIcon() {
    Image img(kIconSize, kIconSize);
    Vec2 c{64, 64};
    auto ring = layer();
    ring.ring(c, 36, 7);
    ring.paint(img, kAccent);
    auto ticks = layer();
    ticks.line({c.x, 4}, {c.x, 20}, 6);
    ticks.line({c.x, 108}, {c.x, 124}, 6);
    ticks.line({4, c.y}, {20, c.y}, 6);
    ticks.line({108, c.y}, {124, c.y}, 6);
    ticks.paint(img, kInk);
    auto ball = layer();
    ball.disc(c, 17);
    ball.paint(img, kCursorYellow);
    // Shade and glint are painted after the ball and stay inside its radius of 17: the arc runs at
    // radius 11, and the glint reaches about 12.5 from the centre.
    auto shade = layer();
    shade.arc(c, 11, -kPi * 0.45f, -kPi * 0.05f, 4);
    shade.paint(img, Color{0.75f, 0.70f, 0.45f, 0.9f});
    auto glint = layer();
    glint.disc({c.x - 6, c.y - 6}, 4);
    glint.paint(img, Color{1, 1, 1, 1});
    return img;
}

Image closeIcon() {
    Image img(kIconSize, kIconSize);
    auto l = layer();
    l.ring({64, 64}, 48, 6);
    l.line({44, 44}, {84, 84}, 9);
    l.line({84, 44}, {44, 84}, 9);
    l.paint(img, kInk);
    return img;
}

// Positions are fractions of the frame's size, so the two halves of the stereo icon match whenever
// their rectangles have equal size. sunShift is in pixels and moves the sun alone; the mountains
// stay at zero shift.
void photoFrame(Image& img, Vec2 mn, Vec2 mx, float sunShift) {
    auto mountains = CoverageLayer(img.width(), img.height());
    float w = mx.x - mn.x, h = mx.y - mn.y;
    mountains.polygon({{mn.x + 3, mx.y - 3},
                       {mn.x + w * 0.32f, mn.y + h * 0.42f},
                       {mn.x + w * 0.52f, mn.y + h * 0.66f},
                       {mn.x + w * 0.70f, mn.y + h * 0.50f},
                       {mx.x - 3, mx.y - 3}});
    mountains.paint(img, kAccent);
    auto sun = CoverageLayer(img.width(), img.height());
    sun.disc({mn.x + w * 0.74f + sunShift, mn.y + h * 0.26f}, 6);
    sun.paint(img, kCursorYellow);
    // Painted last, so the frame covers whatever the mountains leave at its edge.
    auto frame = CoverageLayer(img.width(), img.height());
    frame.roundedRectOutline(mn, mx, 6, 6);
    frame.paint(img, kInk);
}

// The stereo photograph: the same picture twice, side by side, with the near
// sun shifted between the two halves.
Image stereoPhotoIcon() {
    Image img(kIconSize, kIconSize);
    photoFrame(img, {8, 34}, {61, 94}, 0);
    photoFrame(img, {67, 34}, {120, 94}, -6);
    auto marks = layer();
    StrokeText::draw(marks, "L", {29, 118}, 14, 4);
    StrokeText::draw(marks, "R", {88, 118}, 14, 4);
    marks.paint(img, kInk);
    return img;
}

// "Load Model": a model coming out of an opened folder.
Image loadModelIcon() {
    Image img(kIconSize, kIconSize);
    // The cube goes first because its bottom, at y = 74.4, reaches below the folder's upper edge
    // at 60 to 70; the folder strokes painted over it make it appear to stand inside.
    cube(img, {64, 48}, 24, kAccent, kAccentSoft, 6);
    auto folder = layer();
    folder.polyline({{10, 60}, {10, 112}, {118, 112}, {118, 60}}, kStroke);
    folder.polyline({{10, 60}, {34, 60}, {42, 70}, {86, 70}, {94, 60}, {118, 60}}, kStroke);
    folder.paint(img, kInk);
    return img;
}

Image wordmark(const char* text, float height, float stroke, const Color& ink, bool velmorEmblem) {
    // Drawn at twice the size and filtered down for clean diagonal strokes.
    const int s = 2;
    Image img(256 * s, 120 * s);
    // The width must be measured with the same height and spacing factor (0.30) that draw() gets
    // below, or the text is no longer centred.
    float textWidth = StrokeText::advance(text, height * s, 0.30f);
    float x = (256 * s - textWidth) * 0.5f;
    // With the emblem the baseline moves down to make room for the chevrons above; without it the
    // text sits higher and leaves room for the line at y = 100.
    float baseline = velmorEmblem ? 96.0f * s : 84.0f * s;
    auto letters = CoverageLayer(img.width(), img.height());
    StrokeText::draw(letters, text, {x, baseline}, height * s, stroke * s, 0.30f);
    letters.paint(img, ink);
    auto mark = CoverageLayer(img.width(), img.height());
    if (velmorEmblem) {
        // A chevron over the name.
        mark.polyline({{106.0f * s, 22.0f * s}, {128.0f * s, 44.0f * s}, {150.0f * s, 22.0f * s}}, 5.0f * s);
        mark.polyline({{116.0f * s, 22.0f * s}, {128.0f * s, 34.0f * s}, {140.0f * s, 22.0f * s}}, 3.0f * s);
        mark.paint(img, Color{ink.r, ink.g, ink.b, 0.85f});
    } else {
        // A horizon with the rising sun under the name.
        mark.line({x, 100.0f * s}, {x + textWidth, 100.0f * s}, 3.0f * s);
        mark.arc({128.0f * s, 100.0f * s}, 9.0f * s, 0, kPi, 3.0f * s);
        mark.paint(img, ink);
    }
    return img.downsampled(s);
}

} // namespace

Image applicationIcon(int size) {
    // Drawn at 4x and filtered down so the 16-pixel entry stays crisp.
    const int s = 4;
    // Scales a 256-unit design to the enlarged canvas: u is 0.25 for the 16-pixel icon and 4 for
    // the 256-pixel one.
    const float u = float(size * s) / 256.0f;
    const bool small = size <= 32;
    Image img(size * s, size * s);
    auto badge = CoverageLayer(size * s, size * s);
    badge.roundedRect({8 * u, 8 * u}, {248 * u, 248 * u}, 52 * u);
    badge.paintGradient(img, Color{0.20f, 0.55f, 0.95f, 1}, Color{0.05f, 0.16f, 0.42f, 1});
    // Two overlapping lenses: one picture per eye.
    const float stroke = (small ? 30.0f : 20.0f) * u;
    auto lenses = CoverageLayer(size * s, size * s);
    lenses.ring({96 * u, 128 * u}, 58 * u, stroke);
    lenses.paint(img, Color{1, 1, 1, 0.95f});
    // The rings reach into each other, as their centres are 64 units apart and their radius is 58.
    // The right one is painted second and lies on top at the crossings.
    auto right = CoverageLayer(size * s, size * s);
    right.ring({160 * u, 128 * u}, 58 * u, stroke);
    right.paint(img, Color{0.55f, 0.85f, 1.0f, 0.95f});
    if (!small) {
        auto dot = CoverageLayer(size * s, size * s);
        dot.disc({128 * u, 128 * u}, 14 * u);
        dot.paint(img, Color{1, 0.98f, 0.8f, 1});
    }
    return img.downsampled(s);
}

// Returns true if nothing was requested or each requested file was written. Using &= instead of &&
// lets the remaining files be attempted after a failure, and an image is drawn only once its name
// is known to be wanted.
bool writeIcons(const Output& out) {
    bool ok = true;
    if (out.wants("a.png"))
        ok &= out.png("a.png", focusPlaneIcon());
    if (out.wants("b.png"))
        ok &= out.png("b.png", eyeDisparityIcon());
    if (out.wants("3D.png"))
        ok &= out.png("3D.png", modelIcon());
    if (out.wants("3Dcursor.png"))
        ok &= out.png("3Dcursor.png", cursorIcon());
    if (out.wants("close.png"))
        ok &= out.png("close.png", closeIcon());
    if (out.wants("stereo3.png"))
        ok &= out.png("stereo3.png", stereoPhotoIcon());
    if (out.wants("3D_contrast.png"))
        ok &= out.png("3D_contrast.png", loadModelIcon());
    if (out.wants("velmor.png"))
        ok &= out.png("velmor.png", wordmark("VELMOR", 40, 6, kInk, true));
    if (out.wants("halden_white.png"))
        ok &= out.png("halden_white.png", wordmark("HALDEN", 44, 7, Color{1, 1, 1, 1}, false));
    if (out.wants("zorvik.ico")) {
        std::vector<Image> sizes;
        // This order is also the order of the entries in the icon file.
        for (int size : {16, 32, 48, 256})
            sizes.push_back(applicationIcon(size));
        ok &= out.file("zorvik.ico", encodeIco(sizes));
    }
    return ok;
}

} // namespace assetgen

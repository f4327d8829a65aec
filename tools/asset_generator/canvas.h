// Anti-aliased vector drawing for icons, logos and flat textures. Shapes are
// accumulated as coverage into a layer (max of all shapes, so overlapping
// strokes of one colour never double up) and the layer is then painted.
#pragma once

#include "image.h"

#include <vector>

namespace assetgen {

struct Vec2 {
    float x = 0, y = 0;
};

class CoverageLayer {
public:
    CoverageLayer(int width, int height);

    // Round-capped stroke from a to b.
    void line(Vec2 a, Vec2 b, float width);
    void polyline(const std::vector<Vec2>& points, float width, bool closed = false);
    // Circular stroke; angles in radians, counter-clockwise on screen from +x, y pointing up visually.
    void arc(Vec2 centre, float radius, float from, float to, float width);
    void ring(Vec2 centre, float radius, float width);
    void disc(Vec2 centre, float radius);
    void roundedRect(Vec2 min, Vec2 max, float radius);
    void roundedRectOutline(Vec2 min, Vec2 max, float radius, float width);
    // Filled polygon (even-odd) with an anti-aliased border.
    void polygon(const std::vector<Vec2>& points);
    // Removes coverage (knocks a shape out of what was drawn so far).
    void eraseDisc(Vec2 centre, float radius);

    void paint(Image& image, const Color& color) const;
    void paintGradient(Image& image, const Color& top, const Color& bottom) const;

    float& at(int x, int y) { return cover[static_cast<size_t>(y) * w + x]; }

private:
    template <typename Distance>
    void shape(float minX, float minY, float maxX, float maxY, Distance distance, bool erase = false);

    int w, h;
    std::vector<float> cover;
};

// Geometric stroke lettering: each glyph is a set of polylines in a box one
// unit high. Used for wordmarks and the licence plate.
struct StrokeText {
    // Draws text with its baseline-left corner at origin; height in pixels.
    static void draw(CoverageLayer& layer, const char* text, Vec2 origin, float height, float strokeWidth,
                     float spacing = 0.28f);
    static float advance(const char* text, float height, float spacing = 0.28f);
};

} // namespace assetgen

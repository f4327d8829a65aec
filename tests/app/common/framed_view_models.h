#pragma once

// Small Wavefront OBJ models for tests that open them in either program, shaped
// for the view a framed model is first seen from.

#include <QByteArray>
#include <QString>

namespace framed_view_models {

// A square of side `size` around the origin, facing the view a framed model
// is first seen from: every point of it lies at the same depth from a camera
// that orbits it at that angle. Both sides are drawn.
QByteArray squareFacingTheFramedView(float size);

// An axis-aligned box of `size` around the origin, both sides of each face drawn.
QByteArray boxAroundTheOrigin(float width, float height, float depth);

// Writes `text` to `path`; false when it cannot.
bool writeFile(const QString& path, const QByteArray& text);

} // namespace framed_view_models

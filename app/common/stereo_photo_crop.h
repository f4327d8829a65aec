#pragma once

#include <QVector2D>

// The part of a side-by-side picture one eye sees: its half of the picture,
// scaled to cover the whole view without distortion and cropped equally on
// both sides of whichever direction does not fit. Texture coordinates of the
// whole picture, v = 0 at its first (top) row.
struct PhotoCrop {
    float uMin = 0.0f;
    float uMax = 0.5f;
    float vMin = 0.0f;
    float vMax = 1.0f;
};

// For a view of `viewportSize` pixels and a whole side-by-side picture of
// `imageSize` pixels; `rightEye` picks the right half.
PhotoCrop sideBySidePhotoCrop(bool rightEye, QVector2D viewportSize, QVector2D imageSize);

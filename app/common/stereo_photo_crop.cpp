#include "common/stereo_photo_crop.h"

PhotoCrop sideBySidePhotoCrop(bool rightEye, QVector2D viewportSize, QVector2D imageSize) {
    const float a = viewportSize.x() / viewportSize.y();  // the view's aspect
    const float b = imageSize.x() * 0.5f / imageSize.y(); // the aspect of one half of the picture
    PhotoCrop crop;
    if (a > b) {
        // Wider view: the half fills the width, top and bottom are cropped.
        crop.vMin = 0.5f - 0.5f * b / a;
        crop.vMax = 0.5f + 0.5f * b / a;
    } else {
        // Narrower view: the half fills the height, its sides are cropped.
        crop.uMin = 0.5f * (0.5f - 0.5f * a / b);
        crop.uMax = 0.5f * (0.5f + 0.5f * a / b);
    }
    if (rightEye) {
        crop.uMin += 0.5f;
        crop.uMax += 0.5f;
    }
    return crop;
}

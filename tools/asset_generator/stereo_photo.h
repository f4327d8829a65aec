// The side-by-side stereo photograph: a small ray tracer renders one scene
// (a tiled plaza with spheres, columns and far buildings under an open sky)
// from two parallel eyes.
#pragma once

#include "image.h"

namespace assetgen {

struct StereoPhotoSettings {
    int eyeWidth = 1920; // each half, in pixels
    int height = 2160;
    int samplesPerAxis = 2; // supersampling per pixel and axis
    float eyeSeparation = 0.065f;
};

// Left eye in the left half, right eye in the right half.
Image renderStereoPhoto(const StereoPhotoSettings& settings = {});

} // namespace assetgen

// Panel icons, wordmark logos and the application icon.
#pragma once

#include "image.h"
#include "output.h"

namespace assetgen {

// Writes a.png, b.png, 3D.png, 3Dcursor.png, close.png, stereo3.png,
// 3D_contrast.png, velmor.png, halden_white.png and zorvik.ico.
bool writeIcons(const Output& out);

// The application icon drawn directly at one size (small sizes get bolder strokes).
Image applicationIcon(int size);

} // namespace assetgen

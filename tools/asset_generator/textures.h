// Flat material textures, normal maps, the licence plate, the contact shadow
// and the cursor ring.
#pragma once

#include "image.h"
#include "output.h"

namespace assetgen {

// Writes white.png, normal.png, gray.png, car_sem.png and cursor_billboard.png,
// and the showroom's textures under gltf/.
bool writeTextures(const Output& out);

Image cursorBillboard();

// Showroom layout shared with the model: the shadow plane is a disc of this
// radius, and its texture spans the disc's bounding square.
constexpr float kShadowPlaneRadius = 4.6f;

} // namespace assetgen

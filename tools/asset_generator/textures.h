// Flat material textures, normal maps, the licence plate, the contact shadow
// and the cursor ring.
#pragma once

#include "image.h"

#include <filesystem>

namespace assetgen {

// Writes white.png, normal.png, gray.png, car_sem.png and cursor_billboard.png
// into dir, and the showroom's textures into dir/gltf.
bool writeTextures(const std::filesystem::path& dir);

Image cursorBillboard();

// Showroom layout shared with the model: the shadow plane is a disc of this
// radius, and its texture spans the disc's bounding square.
constexpr float kShadowPlaneRadius = 4.6f;

} // namespace assetgen

#pragma once

#include "model_import/imported_scene.h"

#include <optional>
#include <span>
#include <string>

namespace all {

class ImportContext;

// Decodes a PNG, JPEG, TGA or BMP picture into 8-bit RGBA. Its size is read
// from the header first and checked against the side limit and what is left
// of the decoded-image budget, so nothing is allocated for a picture that
// would not fit. Anything else (KTX, DDS, HDR, a truncated file) is refused:
// nothing, with the reason in `error`.
std::optional<ImportedImage> decodeImage(std::span<const unsigned char> bytes, const std::string& name,
                                         ImportContext& context, std::string& error);

} // namespace all

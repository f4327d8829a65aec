#pragma once

#include "model_import/imported_scene.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace all {

struct ImportLimits;

// The reader program hands its scene back in this form: counts, then the
// arrays as they lie in memory.
void encodeImportedScene(const ImportedScene& scene, std::vector<unsigned char>& out);

// Reads what encodeImportedScene wrote, from a process that may have been
// fed anything: every count is checked against the bytes that are left before
// it is allocated, enumerations and flags against their values, images
// against the side and decoded limits, and nothing may follow the scene.
// Nothing, with the fault in `error`, when the bytes are no such scene. The
// scene still wants validateImportedScene afterwards.
std::optional<ImportedScene> decodeImportedScene(std::span<const unsigned char> bytes,
                                                 const ImportLimits& limits, std::string& error);

} // namespace all

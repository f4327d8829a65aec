#pragma once

#include "model_import/imported_scene.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace all {

// What the importer allows before it refuses a file; each refusal names the
// limit it hit.
struct ImportLimits {
    // Node trees deeper than this are refused: renderers and their scene
    // graphs walk them recursively.
    int maxNodeDepth = 256;
    std::size_t maxNodes = 1'000'000;
    // Per side of one decoded image, and the bytes of all decoded images.
    int maxImageSide = 16384;
    std::uint64_t maxDecodedImageBytes = 1024ull * 1024 * 1024;
    // The bytes of every buffer, texture and material file a model names.
    std::uint64_t maxResourceBytes = 2048ull * 1024 * 1024;
    // assimp's formats are read in a process of their own (duoscope_model_reader):
    // its address space, and the time it has for its answer (as processor
    // time too, rounded up to whole seconds).
    std::uint64_t maxReaderMemoryBytes = 8ull * 1024 * 1024 * 1024;
    std::chrono::milliseconds maxReaderTime{120'000};
};

struct ImportOptions {
    // Polled while loading; once it reads true the import stops and reports
    // `cancelled`. The flag must outlive the call.
    const std::atomic<bool>* cancel = nullptr;
    // Called on the loading thread with the share done so far, 0 to 1.
    std::function<void(float)> progress;
    ImportLimits limits;
};

struct ImportResult {
    std::optional<ImportedScene> scene;
    // Why the file was refused: one line. A file the model names is named in it.
    std::string error;
    // What was left out of a scene that loaded (a missing texture, faces of
    // fewer than three corners), one line each.
    std::vector<std::string> warnings;
    bool cancelled = false;

    explicit operator bool() const { return scene.has_value(); }
};

// The suffixes (lower case, without the dot) of the files importModel() reads.
const std::vector<std::string_view>& importableModelSuffixes();
bool isImportableModel(const std::filesystem::path& path);

// Reads the model at `path` once through the user-file reader, then every
// texture, buffer and material file it names from inside its folder, and
// returns the checked scene. Safe to call on any thread; nothing is shared
// between calls.
ImportResult importModel(const std::filesystem::path& path, const ImportOptions& options = {});

// The same over bytes already read; `fileName` chooses the reader by its
// suffix, `folder` is where named files are looked for (none when empty).
ImportResult importModelBytes(std::span<const unsigned char> bytes, const std::filesystem::path& fileName,
                              const std::filesystem::path& folder, const ImportOptions& options = {});

} // namespace all

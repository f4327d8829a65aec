#pragma once

#include "common/background_import.h"
#include "prepared_model.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace all {

// What one import gave: the reason it was refused, or the model prepared for
// the engine, with what was left out of it.
struct ModelImportOutcome {
    std::optional<PreparedModel> model;
    std::string error;
    std::vector<std::string> warnings;
    bool cancelled = false;
};

// Imports and prepares `path` on the calling thread.
ModelImportOutcome importPreparedModel(const std::filesystem::path& path, const ImportOptions& options = {});

// One model file imported and prepared on a thread of its own (see
// BackgroundImport for the thread and its cancelling).
class ModelImportJob : public BackgroundImport {
public:
    explicit ModelImportJob(std::filesystem::path path, QObject* parent = nullptr);

    // The outcome, once finished() came.
    ModelImportOutcome& outcome() { return m_outcome; }

private:
    ModelImportOutcome m_outcome;
};

} // namespace all

/*
 * Imports a file, prepares its scene and folds both results into one outcome, either on the
 * calling thread or on the job's own.
 */
#include "model_import_job.h"

namespace all {

ModelImportOutcome importPreparedModel(const std::filesystem::path& path, const ImportOptions& options) {
    ImportResult result = importModel(path, options);
    ModelImportOutcome outcome;
    outcome.error = std::move(result.error);
    outcome.warnings = std::move(result.warnings);
    outcome.cancelled = result.cancelled;
    if (result.scene) {
        outcome.model = prepareModel(std::move(*result.scene), options.cancel);
        // prepareModel returns nothing only when cancelled, so a missing model here means just
        // that.
        outcome.cancelled = outcome.cancelled || !outcome.model;
    }
    return outcome;
}

ModelImportJob::ModelImportJob(std::filesystem::path path, QObject* parent)
    : BackgroundImport(parent) {
    // Started from the constructor's body, when m_outcome already exists.
    start<ModelImportOutcome>(
        std::move(path),
        [](const std::filesystem::path& file, const ImportOptions& options) {
            return importPreparedModel(file, options);
        },
        m_outcome);
}

} // namespace all

/*
 * Starts the import as soon as it is constructed, naming m_result as the place for its outcome.
 */
#include "model_import_task.h"

ModelImportTask::ModelImportTask(std::filesystem::path path, QObject* parent)
    : BackgroundImport(parent) {
    start<all::ImportResult>(
        std::move(path),
        [](const std::filesystem::path& file, const all::ImportOptions& options) {
            return all::importModel(file, options);
        },
        m_result);
}

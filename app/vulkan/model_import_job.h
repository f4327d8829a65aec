#pragma once

#include "model_import/model_importer.h"
#include "prepared_model.h"

#include <QObject>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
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

// One model file imported and prepared on a thread of its own. Its signals
// arrive on the thread that made the job (the GUI thread). Destroying the job
// cancels it: a thread that has finished is joined, one still busy is let go
// to end by itself, touching nothing but what it shares with the job, so a
// reader stuck inside a library never holds up the program.
class ModelImportJob : public QObject {
    Q_OBJECT
public:
    explicit ModelImportJob(std::filesystem::path path, QObject* parent = nullptr);
    ~ModelImportJob() override;

    ModelImportJob(const ModelImportJob&) = delete;
    ModelImportJob& operator=(const ModelImportJob&) = delete;

    // Asks the import to stop; finished() still comes, cancelled.
    void cancel();
    // The outcome, once finished() came.
    ModelImportOutcome& outcome() { return m_outcome; }

signals:
    // Percent done, whenever it grows by a whole percent.
    void progressed(int percent);
    void finished();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    ModelImportOutcome m_outcome;
    std::thread m_thread;
};

} // namespace all

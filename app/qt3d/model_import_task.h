#pragma once

#include "model_import/model_importer.h"

#include <QObject>
#include <filesystem>
#include <memory>
#include <thread>

// One model file read by the importer on a thread of its own. Its signals
// arrive on the thread that made the task (the GUI thread). Destroying the
// task cancels the import: a thread that has finished is joined, one still
// busy is let go to end by itself, touching nothing but its own state, so a
// reader stuck inside a library never holds up the program.
class ModelImportTask : public QObject {
    Q_OBJECT
public:
    explicit ModelImportTask(std::filesystem::path path, QObject* parent = nullptr);
    ~ModelImportTask() override;

    ModelImportTask(const ModelImportTask&) = delete;
    ModelImportTask& operator=(const ModelImportTask&) = delete;

    // Asks the import to stop; finished() still comes, cancelled.
    void cancel();
    // The result, once finished() came.
    all::ImportResult& result() { return m_result; }

signals:
    // Percent done, whenever it grows by a whole percent.
    void progressed(int percent);
    void finished();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    all::ImportResult m_result;
    std::thread m_thread;
};

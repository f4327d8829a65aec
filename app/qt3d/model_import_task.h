#pragma once

#include "common/background_import.h"

#include <filesystem>

// One model file read by the importer on a thread of its own (see
// all::BackgroundImport for the thread and its cancelling).
class ModelImportTask : public all::BackgroundImport {
public:
    explicit ModelImportTask(std::filesystem::path path, QObject* parent = nullptr);

    // The result, once finished() came.
    all::ImportResult& result() { return m_result; }

private:
    all::ImportResult m_result;
};

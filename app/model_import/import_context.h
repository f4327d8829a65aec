#pragma once

#include "model_import/model_importer.h"

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace all {

// A refusal thrown inside a reader and turned into ImportResult::error at the
// importer's edge: readers stop at the first fault they find.
class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// The cancellation flag was seen set.
class ImportCancelled : public std::exception {};

// What one import shares between its stages: the options, the folder named
// files come from, the warnings, and the budgets already spent.
class ImportContext {
public:
    ImportContext(const ImportOptions& options, std::filesystem::path folder)
        : m_options(options)
        , m_folder(std::move(folder)) {}

    const ImportLimits& limits() const { return m_options.limits; }
    bool cancelRequested() const;
    // For work that polls the flag itself, on other threads too; may be null.
    const std::atomic<bool>* cancelFlag() const { return m_options.cancel; }
    // Throws ImportCancelled once the flag is set.
    void pollCancel() const;
    void progress(float done) const;

    void warn(std::string line);
    std::vector<std::string> takeWarnings() { return std::move(m_warnings); }

    // A file named by the model (`reference` as written in it), read from
    // inside the model's folder and counted against the resource budget.
    // Empty with `error` set when it may not or cannot be read.
    std::vector<unsigned char> readResource(std::string_view reference, std::string& error);

    // Where named files come from instead of the folder: the reader program
    // asks the viewer, which keeps them inside the model's folder.
    using ResourceSource =
        std::function<std::vector<unsigned char>(std::string_view reference, std::string& error)>;
    void setResourceSource(ResourceSource source) { m_resourceSource = std::move(source); }

    // Reserves `bytes` of the decoded-image budget; false when they do not fit.
    bool reserveImageBytes(std::uint64_t bytes);

private:
    const ImportOptions& m_options;
    std::filesystem::path m_folder;
    ResourceSource m_resourceSource;
    std::vector<std::string> m_warnings;
    std::uint64_t m_resourceBytes = 0;
    std::uint64_t m_imageBytes = 0;
};

} // namespace all

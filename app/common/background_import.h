#pragma once

#include "model_import/model_importer.h"

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace all {

// A model file read on a thread of its own, for both programs: each derives
// from it with the result it keeps (the neutral scene, or a model already
// prepared for the engine) and starts the work in its constructor. The
// signals arrive on the thread that made the import (the GUI thread).
// Destroying it cancels the work: a thread that has finished is joined, one
// still busy is let go to end by itself, touching nothing but what it shares
// with the import, so a reader stuck inside a library never holds up the
// program. Its result is then dropped, never delivered.
class BackgroundImport : public QObject {
    Q_OBJECT
public:
    ~BackgroundImport() override;

    BackgroundImport(const BackgroundImport&) = delete;
    BackgroundImport& operator=(const BackgroundImport&) = delete;

    // Asks the work to stop; finished() still comes, with a cancelled result.
    void cancel();

signals:
    // Percent done, whenever it grows by a whole percent.
    void progressed(int percent);
    void finished();

protected:
    explicit BackgroundImport(QObject* parent = nullptr);

    template <class Result>
    using Work = std::function<Result(const std::filesystem::path&, const ImportOptions&)>;

    // Runs `work` on the thread; its result is moved into `into` (a member of
    // the derived import) on this object's thread just before finished().
    template <class Result>
    void start(std::filesystem::path path, Work<Result> work, Result& into) {
        startWork(std::move(path), [work = std::move(work), into = &into](const std::filesystem::path& file,
                                                                          const ImportOptions& options) {
            auto result = std::make_shared<Result>(work(file, options));
            return std::function<void()>([result, into] { *into = std::move(*result); });
        });
    }

private:
    using Delivery = std::function<void()>;
    void startWork(std::filesystem::path path,
                   std::function<Delivery(const std::filesystem::path&, const ImportOptions&)> work);

    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

} // namespace all

#include "model_import_job.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace all {

ModelImportOutcome importPreparedModel(const std::filesystem::path& path, const ImportOptions& options) {
    ImportResult result = importModel(path, options);
    ModelImportOutcome outcome;
    outcome.error = std::move(result.error);
    outcome.warnings = std::move(result.warnings);
    outcome.cancelled = result.cancelled;
    if (result.scene) {
        outcome.model = prepareModel(std::move(*result.scene), options.cancel);
        outcome.cancelled = outcome.cancelled || !outcome.model;
    }
    return outcome;
}

// What the thread and the job share; the thread holds it alive.
struct ModelImportJob::Shared {
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::mutex mutex;
    // Cleared, under the mutex, when the job goes: the thread then posts
    // nothing more.
    ModelImportJob* owner = nullptr;

    void post(const std::function<void(ModelImportJob&)>& call) {
        std::lock_guard lock(mutex);
        if (!owner)
            return;
        // Queued to the owner's thread; dropped by Qt if the owner goes first.
        QMetaObject::invokeMethod(
            owner, [owner = owner, call] { call(*owner); }, Qt::QueuedConnection);
    }
};

ModelImportJob::ModelImportJob(std::filesystem::path path, QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>()) {
    m_shared->owner = this;
    m_thread = std::thread([shared = m_shared, path = std::move(path)] {
        ImportOptions options;
        options.cancel = &shared->cancel;
        int reported = -1;
        options.progress = [&shared, &reported](float done) {
            const int percent = int(done * 100.0f);
            if (percent <= reported)
                return;
            reported = percent;
            shared->post([percent](ModelImportJob& job) { emit job.progressed(percent); });
        };
        auto outcome = std::make_shared<ModelImportOutcome>(importPreparedModel(path, options));
        shared->done = true;
        shared->post([outcome](ModelImportJob& job) {
            job.m_outcome = std::move(*outcome);
            emit job.finished();
        });
    });
}

ModelImportJob::~ModelImportJob() {
    cancel();
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->owner = nullptr;
    }
    if (m_shared->done)
        m_thread.join();
    else
        m_thread.detach();
}

void ModelImportJob::cancel() {
    m_shared->cancel = true;
}

} // namespace all

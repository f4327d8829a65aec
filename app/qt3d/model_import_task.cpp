#include "model_import_task.h"

#include <QPointer>
#include <atomic>
#include <functional>
#include <mutex>

// What the thread and the task share; the thread holds it alive.
struct ModelImportTask::Shared {
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::mutex mutex;
    // Cleared, under the mutex, when the task goes: the thread then posts
    // nothing more.
    ModelImportTask* owner = nullptr;

    void post(const std::function<void(ModelImportTask&)>& call) {
        std::lock_guard lock(mutex);
        if (!owner)
            return;
        // Queued to the owner's thread; dropped by Qt if the owner goes first.
        QMetaObject::invokeMethod(
            owner, [owner = owner, call] { call(*owner); }, Qt::QueuedConnection);
    }
};

ModelImportTask::ModelImportTask(std::filesystem::path path, QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>()) {
    m_shared->owner = this;
    m_thread = std::thread([shared = m_shared, path = std::move(path)] {
        all::ImportOptions options;
        options.cancel = &shared->cancel;
        int reported = -1;
        options.progress = [&shared, &reported](float done) {
            const int percent = int(done * 100.0f);
            if (percent <= reported)
                return;
            reported = percent;
            shared->post([percent](ModelImportTask& task) { emit task.progressed(percent); });
        };
        auto result = std::make_shared<all::ImportResult>(all::importModel(path, options));
        shared->done = true;
        shared->post([result](ModelImportTask& task) {
            task.m_result = std::move(*result);
            emit task.finished();
        });
    });
}

ModelImportTask::~ModelImportTask() {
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

void ModelImportTask::cancel() {
    m_shared->cancel = true;
}

#include "common/background_import.h"

#include <atomic>
#include <mutex>

namespace all {

// What the thread and the import share; the thread holds it alive.
struct BackgroundImport::Shared {
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::mutex mutex;
    // Cleared, under the mutex, when the import goes: the thread then posts
    // nothing more.
    BackgroundImport* owner = nullptr;

    void post(const std::function<void(BackgroundImport&)>& call) {
        std::lock_guard lock(mutex);
        if (!owner)
            return;
        // Queued to the owner's thread; dropped by Qt if the owner goes first.
        QMetaObject::invokeMethod(
            owner, [owner = owner, call] { call(*owner); }, Qt::QueuedConnection);
    }
};

BackgroundImport::BackgroundImport(QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>()) {
    m_shared->owner = this;
}

void BackgroundImport::startWork(std::filesystem::path path,
                                 std::function<Delivery(const std::filesystem::path&, const ImportOptions&)> work) {
    m_thread = std::thread([shared = m_shared, path = std::move(path), work = std::move(work)] {
        ImportOptions options;
        options.cancel = &shared->cancel;
        int reported = -1;
        options.progress = [&shared, &reported](float done) {
            const int percent = int(done * 100.0f);
            if (percent <= reported)
                return;
            reported = percent;
            shared->post([percent](BackgroundImport& import) { emit import.progressed(percent); });
        };
        Delivery deliver = work(path, options);
        shared->done = true;
        shared->post([deliver = std::move(deliver)](BackgroundImport& import) {
            deliver();
            emit import.finished();
        });
    });
}

BackgroundImport::~BackgroundImport() {
    cancel();
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->owner = nullptr;
    }
    if (!m_thread.joinable())
        return;
    if (m_shared->done)
        m_thread.join();
    else
        m_thread.detach();
}

void BackgroundImport::cancel() {
    m_shared->cancel = true;
}

} // namespace all

#pragma once

#include "TarnFoundation/object.h"
#include "TarnFoundation/platform/abstract_platform_integration.h"
#include "TarnFoundation/posted_event_queue.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace spdlog {
class logger;
}

namespace TarnFoundation {

class AbstractPlatformEventLoop;
class Event;
class Postman;

// The one application object of the process: the posted-event queue, the
// event filters and the platform event loop. Events may be posted from any
// thread; everything else belongs to the thread that created the application.
class CoreApplication : public Object {
public:
    // Without an integration the platform's default one is used.
    explicit CoreApplication(std::unique_ptr<AbstractPlatformIntegration> integration = nullptr);
    ~CoreApplication() override;

    // The living application, or none.
    static CoreApplication* instance() noexcept;

    // Queues `event` for `target` and wakes the loop. Thread-safe.
    void postEvent(EventReceiver* target, std::unique_ptr<Event> event);
    // Delivers at once, through the filters, on the caller's thread.
    void sendEvent(EventReceiver* target, Event* event);
    // Drops every queued event aimed at `target`. Every receiver does this
    // when it is destroyed. Thread-safe.
    void removePostedEvents(EventReceiver* target);

    // Delivers the events queued when the call starts (later ones wait for the
    // next call), then waits at most `timeoutMs` for one platform event.
    void processEvents(int timeoutMs);

    // Runs passes until a quit event arrives; returns 0.
    int exec();
    // Posts a quit event to the application. Thread-safe.
    void quit();
    bool isQuitRequested() const noexcept { return m_quit.load(); }

    Postman& postman() noexcept { return *m_postman; }
    AbstractPlatformEventLoop* eventLoop() const noexcept { return m_eventLoop.get(); }

    const std::string& applicationName() const noexcept { return m_applicationName; }
    void setApplicationName(std::string name) { m_applicationName = std::move(name); }

    void event(EventReceiver* target, Event* event) override;

private:
    // The first queued event if it was posted no later than `lastSerial`.
    bool takeFirstPosted(std::uint64_t lastSerial, PostedEventQueue::Entry& taken);

    std::string m_applicationName;
    std::mutex m_queueMutex;
    PostedEventQueue m_queue;
    // Serial of the last event posted; a pass delivers those up to the serial
    // it found at its start, however many were removed meanwhile.
    std::uint64_t m_lastSerial = 0;
    std::atomic<bool> m_quit{false};
    std::shared_ptr<spdlog::logger> m_logger;
    std::unique_ptr<Postman> m_postman;
    std::unique_ptr<AbstractPlatformIntegration> m_integration;
    std::unique_ptr<AbstractPlatformEventLoop> m_eventLoop;
};

} // namespace TarnFoundation

/*
 * Queues events from other threads and delivers them on the thread that runs the loop. Posting
 * numbers an event, queues it under the mutex and wakes the platform loop. A pass notes the newest
 * serial, hands the events up to it one by one to the postman with the mutex released, then waits
 * in the platform loop. Quitting is itself a posted event, whose handler sets the flag that ends
 * exec.
 */
#include "TarnFoundation/core_application.h"

#include "TarnFoundation/event.h"
#include "TarnFoundation/logging.h"
#include "TarnFoundation/platform/abstract_platform_event_loop.h"
#include "TarnFoundation/platform/abstract_platform_integration.h"
#include "TarnFoundation/platform/linux/linux_platform_integration.h"
#include "TarnFoundation/postman.h"
#include "TarnFoundation/quit_event.h"

#include <spdlog/spdlog.h>
#include <vector>

namespace TarnFoundation {

namespace {

std::atomic<CoreApplication*> g_instance{nullptr};

} // namespace

CoreApplication::CoreApplication(std::unique_ptr<AbstractPlatformIntegration> integration) {
    g_instance.store(this);
    m_logger = createLogger("application", spdlog::level::info);
    m_postman = std::make_unique<Postman>();
    m_integration = integration ? std::move(integration) : std::make_unique<LinuxPlatformIntegration>();
    m_eventLoop = m_integration->createPlatformEventLoop();
    m_integration->init();
    if (m_eventLoop) {
        m_eventLoop->setPostman(m_postman.get());
    }
}

CoreApplication::~CoreApplication() {
    // The loop holds a raw pointer to the postman, so it goes first.
    m_eventLoop.reset();
    m_integration.reset();
    // Only the living application clears the pointer: a second application
    // made while one lived must not leave it dangling when it goes first.
    CoreApplication* self = this;
    g_instance.compare_exchange_strong(self, nullptr);
    m_postman.reset();
    std::lock_guard lock(m_queueMutex);
    m_queue.clear();
}

CoreApplication* CoreApplication::instance() noexcept {
    return g_instance.load();
}

void CoreApplication::postEvent(EventReceiver* target, std::unique_ptr<Event> event) {
    {
        std::lock_guard lock(m_queueMutex);
        // Numbering and pushing under one lock keeps serials in push order across threads, which
        // the cut-off in takeFirstPosted relies on.
        m_queue.push({.serial = ++m_lastSerial, .target = target, .event = std::move(event)});
    }
    if (m_eventLoop) {
        m_eventLoop->wakeUp();
    }
}

void CoreApplication::sendEvent(EventReceiver* target, Event* event) {
    m_postman->deliver(target, event);
}

void CoreApplication::removePostedEvents(EventReceiver* target) {
    // Destroyed outside the lock: an event's destructor may destroy a
    // receiver, which comes back here.
    std::vector<std::unique_ptr<Event>> removed;
    {
        std::lock_guard lock(m_queueMutex);
        m_queue.removeFor(target, removed);
    }
}

bool CoreApplication::takeFirstPosted(std::uint64_t lastSerial, PostedEventQueue::Entry& taken) {
    std::lock_guard lock(m_queueMutex);
    // If a pass starts at serial 5 and a handler posts 6, the front's 6 > 5 ends the pass, so
    // handlers that keep posting cannot hold it forever.
    if (m_queue.empty() || m_queue.front().serial > lastSerial) {
        return false;
    }
    taken = m_queue.popFront();
    return true;
}

void CoreApplication::processEvents(int timeoutMs) {
    std::uint64_t lastSerial = 0;
    {
        std::lock_guard lock(m_queueMutex);
        lastSerial = m_lastSerial;
    }
    PostedEventQueue::Entry posted;
    while (takeFirstPosted(lastSerial, posted)) {
        if (posted.event) {
            m_postman->deliver(posted.target, posted.event.get());
        }
        // Destroyed here, outside the lock, before the next one is taken.
        posted.event.reset();
    }
    if (m_eventLoop) {
        // An event posted during this pass has already called wakeUp, which also ends the next
        // wait, so it is not stuck behind an unlimited timeout.
        m_eventLoop->waitForEvents(timeoutMs);
    }
}

int CoreApplication::exec() {
    while (!m_quit) {
        processEvents(-1);
    }
    return 0;
}

void CoreApplication::quit() {
    postEvent(this, std::make_unique<QuitEvent>());
}

void CoreApplication::event(EventReceiver* target, Event* event) {
    if (event && event->type() == EventType::Quit) {
        m_quit = true;
        if (m_eventLoop) {
            // The pass delivering this event still goes on to wait, without limit under exec; the
            // wake-up lets exec get back to testing m_quit.
            m_eventLoop->wakeUp();
        }
        event->setAccepted(true);
    }
    Object::event(target, event);
}

} // namespace TarnFoundation

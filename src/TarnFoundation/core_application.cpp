#include "TarnFoundation/core_application.h"

#include "TarnFoundation/event.h"
#include "TarnFoundation/logging.h"
#include "TarnFoundation/platform/abstract_platform_event_loop.h"
#include "TarnFoundation/platform/abstract_platform_integration.h"
#include "TarnFoundation/platform/linux/linux_platform_integration.h"
#include "TarnFoundation/posted_event.h"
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
    auto posted = std::make_unique<PostedEvent>(target, std::move(event));
    {
        std::lock_guard lock(m_queueMutex);
        m_queue.push_back({++m_lastSerial, std::move(posted)});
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
    std::vector<std::unique_ptr<PostedEvent>> removed;
    {
        std::lock_guard lock(m_queueMutex);
        std::erase_if(m_queue, [&](QueuedEvent& queued) {
            if (queued.posted->target() != target) {
                return false;
            }
            removed.push_back(std::move(queued.posted));
            return true;
        });
    }
}

std::unique_ptr<PostedEvent> CoreApplication::takeFirstPosted(std::uint64_t lastSerial) {
    std::lock_guard lock(m_queueMutex);
    if (m_queue.empty() || m_queue.front().serial > lastSerial) {
        return nullptr;
    }
    std::unique_ptr<PostedEvent> posted = std::move(m_queue.front().posted);
    m_queue.pop_front();
    return posted;
}

void CoreApplication::processEvents(int timeoutMs) {
    std::uint64_t lastSerial = 0;
    {
        std::lock_guard lock(m_queueMutex);
        lastSerial = m_lastSerial;
    }
    while (std::unique_ptr<PostedEvent> posted = takeFirstPosted(lastSerial)) {
        if (posted->event()) {
            m_postman->deliver(posted->target(), posted->event());
        }
    }
    if (m_eventLoop) {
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
            m_eventLoop->wakeUp();
        }
        event->setAccepted(true);
    }
    Object::event(target, event);
}

} // namespace TarnFoundation

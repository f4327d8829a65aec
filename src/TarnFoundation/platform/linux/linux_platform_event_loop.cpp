#include "TarnFoundation/platform/linux/linux_platform_event_loop.h"

#include "TarnFoundation/logging.h"
#include "TarnFoundation/notifier_event.h"
#include "TarnFoundation/platform/linux/linux_platform_timer.h"
#include "TarnFoundation/postman.h"
#include "TarnFoundation/socket_notifier.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spdlog/spdlog.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TarnFoundation {

namespace {

// The type's numeric value indexes the slot arrays, so it must stay within 0 to 2, in the order
// read, write, exception.
std::size_t slotOf(SocketNotifier::Type type) {
    return static_cast<std::size_t>(type);
}

constexpr short kSlotEvents[3] = {POLLIN, POLLOUT, POLLPRI};

// Conditions poll() reports whatever was asked for. Each is handed to every
// notifier of the descriptor, which is then disabled: the condition stays, so
// a notifier left enabled would make every later wait return at once.
constexpr short kFailureEvents = POLLERR | POLLHUP | POLLNVAL;

} // namespace

LinuxPlatformEventLoop::LinuxPlatformEventLoop(NowFunction now, PollFunction poll)
    : m_now(now ? std::move(now) : NowFunction(&Clock::now))
    , m_poll(poll ? std::move(poll) : PollFunction(&::poll))
    , m_logger(createLogger(kLoggerName, spdlog::level::info)) {
    m_wakeUpFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeUpFd < 0) {
        m_logger->critical("Failed to create wake up event");
    }
}

LinuxPlatformEventLoop::~LinuxPlatformEventLoop() {
    // Platform timers belong to whoever asked for them and may outlive the loop. Detaching clears
    // their back pointer, so their destructors don't call into a destroyed loop.
    for (LinuxPlatformTimer* timer : m_platformTimers) {
        timer->detach();
    }
    if (m_wakeUpFd >= 0) {
        ::close(m_wakeUpFd);
    }
}

void LinuxPlatformEventLoop::wakeUp() {
    const std::uint64_t one = 1;
    if (m_wakeUpFd < 0 || ::write(m_wakeUpFd, &one, sizeof one) != static_cast<ssize_t>(sizeof one)) {
        // A full counter (EAGAIN) still leaves the wake-up signalled.
        if (m_wakeUpFd < 0 || errno != EAGAIN) {
            m_logger->critical("Failed to signal wake up event");
        }
    }
}

void LinuxPlatformEventLoop::clearWakeUp() {
    std::uint64_t count = 0;
    // One read returns the whole count and resets it to zero, and the next fails with EAGAIN. Five
    // wakeUp calls before a wait therefore end just one wait.
    while (::read(m_wakeUpFd, &count, sizeof count) > 0) {
    }
}

void LinuxPlatformEventLoop::waitForEvents(int timeoutMs) {
    // A platform event already pending is dispatched first, whatever the
    // state of the wake-up signal; a timer and a socket that are both pending
    // take turns.
    const bool timerFirst = !m_timerServedLast;
    m_timerServedLast = false;
    if (timerFirst && dispatchExpiredTimer()) {
        m_timerServedLast = true;
        return;
    }
    if (!m_notifiers.empty() && pollAndDispatchSocket(false, 0)) {
        return;
    }
    if (!timerFirst && dispatchExpiredTimer()) {
        m_timerServedLast = true;
        return;
    }
    // Otherwise wait for the wake-up, a socket, a timer or the timeout; a
    // wake-up ends the wait and is only cleared.
    if (pollAndDispatchSocket(true, pollTimeout(timeoutMs))) {
        return;
    }
    m_timerServedLast = dispatchExpiredTimer();
}

bool LinuxPlatformEventLoop::pollAndDispatchSocket(bool withWakeUp, int timeoutMs) {
    m_pollFds.clear();
    if (withWakeUp && m_wakeUpFd >= 0) {
        m_pollFds.push_back({m_wakeUpFd, POLLIN, 0});
    }
    const std::size_t firstSocket = m_pollFds.size();
    for (const auto& [socket, slots] : m_notifiers) {
        short events = 0;
        bool watched = false;
        for (std::size_t slot = 0; slot < slots.size(); ++slot) {
            if (slots[slot] && slots[slot]->isEnabled()) {
                events |= kSlotEvents[slot];
                watched = true;
            }
        }
        if (watched) {
            m_pollFds.push_back({socket, events, 0});
        }
    }
    if (m_pollFds.empty()) {
        if (timeoutMs != 0) {
            // Nothing to watch at all (no wake-up descriptor): just wait.
            m_poll(nullptr, 0, timeoutMs);
        }
        return false;
    }
    if (m_poll(m_pollFds.data(), m_pollFds.size(), timeoutMs) <= 0) {
        return false;
    }
    if (withWakeUp && firstSocket == 1 && (m_pollFds[0].revents & POLLIN)) {
        clearWakeUp();
        return true;
    }

    // One readiness per call; the search starts after the last one served.
    const std::size_t socketCount = m_pollFds.size() - firstSocket;
    const std::size_t candidates = socketCount * 3;
    for (std::size_t n = 0; n < candidates; ++n) {
        const std::size_t candidate = (m_socketCursor + n) % candidates;
        const pollfd& fd = m_pollFds[firstSocket + candidate / 3];
        const std::size_t slot = candidate % 3;
        const bool failed = (fd.revents & kFailureEvents) != 0;
        if (!failed && !(fd.revents & kSlotEvents[slot])) {
            continue;
        }
        const auto entry = m_notifiers.find(fd.fd);
        if (entry == m_notifiers.end() || !entry->second[slot] || !entry->second[slot]->isEnabled()) {
            continue;
        }
        SocketNotifier* notifier = entry->second[slot];
        if (failed) {
            if (fd.revents & (POLLERR | POLLNVAL)) {
                int error = EBADF;
                socklen_t length = sizeof error;
                if (!(fd.revents & POLLNVAL) &&
                    ::getsockopt(fd.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
                    error = errno;
                }
                m_logger->warn("Error when receiving message on socket {}, Err = {}", fd.fd, error);
            }
            // Before the delivery, so that the handler may enable it again.
            notifier->setEnabled(false);
        }
        m_socketCursor = (candidate + 1) % candidates;
        deliverToNotifier(notifier, fd.fd);
        return true;
    }
    return false;
}

void LinuxPlatformEventLoop::deliverToNotifier(SocketNotifier* notifier, int socket) {
    if (!postman()) {
        m_logger->warn("No postman set. Cannot deliver events");
        return;
    }
    // Lives on the stack, so a receiver must not keep the pointer after deliver returns.
    NotifierEvent event(socket);
    postman()->deliver(notifier, &event);
}

bool LinuxPlatformEventLoop::dispatchExpiredTimer() {
    if (m_timers.empty()) {
        return false;
    }
    const Clock::time_point now = m_now();
    auto due = m_timers.end();
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->second.deadline <= now &&
            (due == m_timers.end() || it->second.deadline < due->second.deadline)) {
            due = it;
        }
    }
    if (due == m_timers.end()) {
        return false;
    }
    ArmedTimer& armed = due->second;
    armed.deadline += armed.interval;
    if (armed.deadline <= now) {
        // Late by more than an interval: skip the missed expiries.
        armed.deadline = now + armed.interval;
    }
    // Last thing touched: the timeout handler may stop or destroy the timer.
    armed.timer->fire();
    return true;
}

int LinuxPlatformEventLoop::pollTimeout(int timeoutMs) const {
    if (m_timers.empty()) {
        return timeoutMs;
    }
    Clock::time_point earliest = Clock::time_point::max();
    for (const auto& [id, armed] : m_timers) {
        earliest = std::min(earliest, armed.deadline);
    }
    const auto remaining = earliest - m_now();
    // Rounded up, so that the wait never ends just before the expiry.
    const auto remainingMs =
        std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(remaining).count());
    if (timeoutMs < 0 || remainingMs < timeoutMs) {
        return static_cast<int>(std::min<long long>(remainingMs, 1 << 30));
    }
    return timeoutMs;
}

bool LinuxPlatformEventLoop::registerNotifier(SocketNotifier* notifier) {
    if (!notifier) {
        return false;
    }
    const int socket = notifier->socket();
    if (socket < 0) {
        m_logger->warn("Attempting to register invalid notifier socket = {}", socket);
        return false;
    }
    const std::size_t slot = slotOf(notifier->type());
    const auto existing = m_notifiers.find(socket);
    // Each socket has room for one notifier per type; a second one is refused rather than
    // replacing the first.
    if (existing != m_notifiers.end() && existing->second[slot]) {
        return false;
    }
    // poll() needs no registration, but an unusable descriptor is refused
    // here, where the caller can still react, and not on every later wait.
    if (::fcntl(socket, F_GETFD) == -1) {
        m_logger->error("Failed to register notifier for socket = {}. Error = {}", socket,
                        std::strerror(errno));
        return false;
    }
    // A socket seen for the first time gets an entry with all slots null.
    m_notifiers[socket][slot] = notifier;
    return true;
}

bool LinuxPlatformEventLoop::unregisterNotifier(SocketNotifier* notifier) {
    if (!notifier) {
        return false;
    }
    const auto entry = m_notifiers.find(notifier->socket());
    if (entry == m_notifiers.end()) {
        return false;
    }
    SocketNotifier*& slot = entry->second[slotOf(notifier->type())];
    // A notifier that was refused at registration must not evict the one holding the slot.
    if (slot != notifier) {
        return false;
    }
    slot = nullptr;
    // An entry without notifiers would keep its descriptor in every poll, where hang-ups and
    // errors are still reported.
    if (!entry->second[0] && !entry->second[1] && !entry->second[2]) {
        m_notifiers.erase(entry);
    }
    return true;
}

std::unique_ptr<AbstractPlatformTimer> LinuxPlatformEventLoop::createPlatformTimer(Timer* timer) {
    auto platformTimer = std::make_unique<LinuxPlatformTimer>(this, timer);
    // Only a bare pointer is kept, for detaching; the timer's destructor removes it through
    // forgetTimer.
    m_platformTimers.insert(platformTimer.get());
    return platformTimer;
}

int LinuxPlatformEventLoop::armTimer(LinuxPlatformTimer* timer, int timerId,
                                     std::chrono::milliseconds interval) {
    if (timerId == 0) {
        timerId = ++m_lastTimerId;
    }
    m_timers[timerId] = ArmedTimer{timer, interval, m_now() + interval};
    return timerId;
}

void LinuxPlatformEventLoop::killTimer(int timerId) {
    // The timer stays in m_platformTimers, since a stopped one still needs detaching if the loop
    // goes first.
    m_timers.erase(timerId);
}

void LinuxPlatformEventLoop::forgetTimer(LinuxPlatformTimer* timer) {
    m_platformTimers.erase(timer);
}

} // namespace TarnFoundation

/*
 * The constructor sets up a listening socket and a pipe, then starts a thread that polls both
 * together with the current client. The thread accepts connections and answers the version
 * request, while the test's thread writes events to the same descriptor, so clientMutex guards it
 * on both sides. One client is kept at a time, and a new connection closes the one before. The
 * accepted count rises only after the answer is sent, so a test should call waitForConnections
 * before it sends events.
 */
#include "fake_spacenavd.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A client opens by asking for a protocol version: the tag with the version
// in its low byte. The daemon answers with the same word for the version it
// agrees to, here 1, and messages are events from then on.
constexpr std::uint32_t kProtocolRequestMask = 0xffffff00u;
constexpr std::uint32_t kProtocolRequest = 0x7faa5500u;
constexpr std::uint32_t kProtocolVersion = 1;

bool writeAll(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that
        // has hung up into an error return instead of a SIGPIPE that would end the test process.
        const ssize_t written = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

FakeSpacenavd::FakeSpacenavd(std::string socketPath)
    : path(std::move(socketPath)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equality is refused too, because the terminating null byte needs a place in sun_path.
    if (path.size() >= sizeof address.sun_path)
        throw std::runtime_error("socket path too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ::unlink(path.c_str());
    listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 4) != 0 || ::pipe(wake) != 0)
        throw std::runtime_error("cannot listen at " + path);
    ::setenv("SPNAV_SOCKET", path.c_str(), 1);
    // Started last, since serve uses the listener and the pipe from its first poll.
    thread = std::thread([this] { serve(); });
}

FakeSpacenavd::~FakeSpacenavd() {
    const char stop = 0;
    (void)!::write(wake[1], &stop, 1);
    // The byte in the pipe ends the poll; the descriptors may be closed only after the join,
    // because until then the thread still uses them.
    thread.join();
    dropClient();
    ::close(listener);
    ::close(wake[0]);
    ::close(wake[1]);
    ::unlink(path.c_str());
}

void FakeSpacenavd::serve() {
    for (;;) {
        int current;
        {
            std::lock_guard lock(clientMutex);
            current = client;
        }
        pollfd fds[3] = {{wake[0], POLLIN, 0}, {listener, POLLIN, 0}, {current, POLLIN, 0}};
        // The third entry counts only while there is a client. The 100 ms limit makes the loop
        // read the client again, so one dropped by the test's thread is soon forgotten.
        if (::poll(fds, current >= 0 ? 3 : 2, 100) < 0)
            continue;
        if (fds[0].revents)
            return;
        if (fds[1].revents & POLLIN) {
            const int connected = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connected >= 0) {
                std::lock_guard lock(clientMutex);
                if (client >= 0)
                    ::close(client);
                client = connected;
            }
            // The accept may have closed the descriptor held in current, so the loop starts over
            // instead of reading from it.
            continue;
        }
        if (current >= 0 && fds[2].revents)
            greet(current);
    }
}

void FakeSpacenavd::greet(int from) {
    std::uint32_t word = 0;
    const ssize_t received = ::recv(from, &word, sizeof word, MSG_DONTWAIT);
    std::lock_guard lock(clientMutex);
    // The receive ran without the lock, so the client may have been dropped or replaced meanwhile;
    // its result must then not touch the new one.
    if (from != client)
        return;
    if (received <= 0) {
        // The client hung up.
        ::close(client);
        client = -1;
        return;
    }
    // The low byte is masked off, so any requested version matches: 0x7faa5501 becomes 0x7faa5500,
    // and the answer is 0x7faa5501.
    if (received == sizeof word && (word & kProtocolRequestMask) == kProtocolRequest) {
        const std::uint32_t answer = kProtocolRequest | kProtocolVersion;
        writeAll(client, &answer, sizeof answer);
        ++accepted;
    }
}

bool FakeSpacenavd::waitForConnections(int count, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (accepted.load() < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool FakeSpacenavd::send(const spacenav::Event& event) {
    const auto bytes = spacenav::encodeMessage(event);
    return sendBytes(bytes);
}

bool FakeSpacenavd::sendBytes(std::span<const std::byte> bytes) {
    std::lock_guard lock(clientMutex);
    // The lock is held for the whole write, which blocks while the socket is full, so the serving
    // thread and dropClient wait until the client has read enough.
    return client >= 0 && writeAll(client, bytes.data(), bytes.size());
}

bool FakeSpacenavd::allRead() {
    std::lock_guard lock(clientMutex);
    // What a UNIX socket has sent stays counted against it until the peer has read it.
    int queued = 0;
    return client < 0 || (::ioctl(client, TIOCOUTQ, &queued) == 0 && queued == 0);
}

void FakeSpacenavd::dropClient() {
    std::lock_guard lock(clientMutex);
    if (client >= 0)
        ::close(client);
    client = -1;
}

spacenav::Event FakeSpacenavd::motion(std::array<int, 6> axes, int periodMs) {
    spacenav::Event event;
    event.kind = spacenav::EventKind::Motion;
    event.axes = axes;
    event.periodMs = periodMs;
    return event;
}

spacenav::Event FakeSpacenavd::press(int button) {
    spacenav::Event event;
    event.kind = spacenav::EventKind::Press;
    event.button = button;
    return event;
}

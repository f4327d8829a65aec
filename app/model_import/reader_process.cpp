/*
 * Runs a model import in a child process and turns what the child sends back into an
 * ImportedScene. readInReaderProcess spawns the child on one end of a socket pair, queues the
 * request, then polls the socket and the child's pidfd, answering requests for files and passing
 * on progress until the answer has come and the child has ended. Outgoing holds what is still to
 * be sent, and ReaderChild owns the process and its descriptors, so a throw kills and reaps a
 * running child. The answer is decoded only after that loop.
 */
#include "model_import/reader_process.h"

#include "model_import/import_context.h"
#include "model_import/reader_messages.h"
#include "model_import/scene_encoding.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace all {

namespace {

constexpr char kReaderName[] = "duoscope_model_reader";
// The child finds its end of the socket here.
constexpr int kReaderFd = 3;
// How often the cancellation flag is looked at while the child works.
constexpr int kCancelPollMs = 20;
// What a scene may hold besides its images; the child's address space is
// bounded too.
constexpr std::uint64_t kMaxGeometryBytes = 4ull << 30;
constexpr std::size_t kReceiveChunk = 1 << 20;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DUOSCOPE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define DUOSCOPE_SANITIZED 1
#endif
#endif
#ifdef DUOSCOPE_SANITIZED
// The sanitizers reserve terabytes of address space for their shadow: a
// bound on it would stop the child before it began.
constexpr bool kBoundAddressSpace = false;
#else
constexpr bool kBoundAddressSpace = true;
#endif

std::string signalName(int signal) {
    const char* abbreviation = sigabbrev_np(signal);
    return abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
}

// Whole seconds are printed plain, others with one decimal that is cut, not rounded: 2000 ms gives
// "2 s" and 1290 ms "1.2 s".
std::string seconds(std::chrono::milliseconds time) {
    const long long ms = time.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s"
                          : std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " s";
}

// The child, killed and reaped however the conversation ends.
class ReaderChild {
public:
    ReaderChild() = default;
    ReaderChild(const ReaderChild&) = delete;
    ReaderChild& operator=(const ReaderChild&) = delete;
    ~ReaderChild() {
        closeSocket();
        // A pid of -1 would make kill signal every process it may, and the number of a reaped
        // child may already belong to another process, hence both tests.
        if (pid > 0 && !reaped) {
            ::kill(pid, SIGKILL);
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        if (pidfd >= 0)
            ::close(pidfd);
    }
    // May be called again after the socket is closed: the -1 left here makes the next call, the
    // destructor's included, do nothing.
    void closeSocket() {
        if (socket >= 0)
            ::close(socket);
        socket = -1;
    }

    pid_t pid = -1;
    int pidfd = -1;
    int socket = -1;
    bool reaped = false;
    int status = 0;
};

// Fills in child as each resource is gained, so that a throw halfway leaves the cleaning up to its
// destructor. On return the child runs under its limits.
void spawn(ReaderChild& child, const std::filesystem::path& program, const ImportLimits& limits) {
    if (::access(program.c_str(), X_OK) != 0)
        throw ImportError("the file's reader (" + program.filename().string() +
                          ") is missing beside the program");
    int ends[2];
    // Both ends are close-on-exec, so a program started meanwhile by another thread does not
    // inherit them; the dup2 below gives the child a copy that survives exec.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw ImportError(std::string("the file's reader could not be started: ") + std::strerror(errno));
    child.socket = ends[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in the order they are added. The dup2 comes first because
    // ends[1] may itself be 0, 1 or 2 if the viewer was started without standard streams, and the
    // opens would replace it. The closing of everything from descriptor 4 up comes last because
    // ends[1] may lie there.
    posix_spawn_file_actions_adddup2(&actions, ends[1], kReaderFd);
    // Its reasons reach the user in its answer; the viewer's standard error
    // carries the viewer's own line.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Nothing else of the viewer's (its windows' connections, other files).
    posix_spawn_file_actions_addclosefrom_np(&actions, kReaderFd + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // The loading thread's mask and the viewer's handlers are not the child's.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const std::string path = program.string();
    const std::string parent = std::to_string(::getpid());
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(parent.c_str()), nullptr};
    const int spawned = ::posix_spawn(&child.pid, path.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[1]);
    // posix_spawn returns the error number instead of setting errno. The pid is unspecified after
    // a failure, so it goes back to -1 to keep the destructor from killing a stranger.
    if (spawned != 0) {
        child.pid = -1;
        throw ImportError("the file's reader could not be started: " + std::string(std::strerror(spawned)));
    }
    // Debian 12's header declares it without C linkage.
    child.pidfd = int(::syscall(SYS_pidfd_open, child.pid, 0));
    if (child.pidfd < 0)
        throw ImportError(std::string("the file's reader cannot be watched: ") + std::strerror(errno));
    // Set before the child is handed anything to read.
    const rlim_t cpu = rlim_t((limits.maxReaderTime.count() + 999) / 1000);
    // Rounded up to whole seconds and at least one: 1500 ms gives 2. The soft limit raises
    // SIGXCPU, which endOf can name; the hard limit, one second later, ends with SIGKILL a child
    // that goes on regardless.
    const rlimit cpuLimit{std::max<rlim_t>(cpu, 1), std::max<rlim_t>(cpu, 1) + 1};
    const rlimit noCore{0, 0};
    const rlimit memory{rlim_t(limits.maxReaderMemoryBytes), rlim_t(limits.maxReaderMemoryBytes)};
    if (::prlimit(child.pid, RLIMIT_CPU, &cpuLimit, nullptr) != 0 ||
        ::prlimit(child.pid, RLIMIT_CORE, &noCore, nullptr) != 0 ||
        (kBoundAddressSpace && ::prlimit(child.pid, RLIMIT_AS, &memory, nullptr) != 0))
        throw ImportError(std::string("the file's reader cannot be bounded: ") + std::strerror(errno));
}

// Explains an end without an answer from the status waitpid stored, so the child must have been
// reaped. SIGXCPU comes from the soft processor limit set in spawn.
std::string endOf(const ReaderChild& child, const ImportLimits& limits) {
    if (WIFSIGNALED(child.status)) {
        const int signal = WTERMSIG(child.status);
        if (signal == SIGXCPU)
            return "the file's reader used more than its " + seconds(limits.maxReaderTime) +
                   " of processor time";
        if (signal == SIGKILL)
            return "the file's reader was killed (SIGKILL)";
        return "the file's reader crashed (" + signalName(signal) + ")";
    }
    return "the file's reader stopped without an answer (exit status " +
           std::to_string(WEXITSTATUS(child.status)) + ")";
}

// Bytes to send: pieces of our own and views of the caller's, in order.
class Outgoing {
public:
    void add(std::vector<unsigned char> bytes) {
        Piece& piece = m_pieces.emplace_back();
        piece.owned = std::move(bytes);
        // The span points into the vector of the same piece. That holds because a deque leaves its
        // other elements where they are when one is added at the back or taken from the front.
        piece.left = piece.owned;
    }
    void add(std::span<const unsigned char> view) {
        if (!view.empty())
            m_pieces.push_back({{}, view});
    }
    bool empty() const { return m_pieces.empty(); }
    // False once the other end is gone.
    bool send(int socket) {
        while (!m_pieces.empty()) {
            std::span<const unsigned char>& left = m_pieces.front().left;
            // MSG_DONTWAIT sends only what the socket has room for, and MSG_NOSIGNAL turns the
            // SIGPIPE of a closed peer, which could end the viewer, into an error. A full buffer
            // counts as success below: the rest stays queued for the next POLLOUT.
            const ssize_t sent = ::send(socket, left.data(), left.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent < 0)
                return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
            left = left.subspan(std::size_t(sent));
            if (left.empty())
                m_pieces.pop_front();
        }
        return true;
    }

private:
    struct Piece {
        std::vector<unsigned char> owned;
        std::span<const unsigned char> left;
    };
    std::deque<Piece> m_pieces;
};

} // namespace

std::filesystem::path modelReaderProgram() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || self.is_relative())
        return {};
    return self.parent_path() / kReaderName;
}

ImportedScene readInReaderProcess(std::span<const unsigned char> bytes, std::string_view suffix,
                                  ImportContext& context, const std::filesystem::path& program) {
    const ImportLimits& limits = context.limits();
    if (program.empty())
        throw ImportError(std::string("the file's reader (") + kReaderName + ") cannot be found");
    ReaderChild child;
    spawn(child, program, limits);

    Outgoing outgoing;
    std::vector<unsigned char> params = encodeReaderRequest(suffix, limits);
    std::vector<unsigned char> header;
    // The length covers the encoded parameters and the model, though they are queued as two
    // pieces: 40 bytes of parameters and 1000 of model give 1040. The model is sent from the
    // caller's memory without a copy.
    appendReaderMessageHeader(header, ReaderMessageKind::Request, params.size() + bytes.size());
    header.insert(header.end(), params.begin(), params.end());
    outgoing.add(std::move(header));
    outgoing.add(bytes);

    ReaderMessageAssembler incoming(limits.maxDecodedImageBytes + kMaxGeometryBytes);
    std::optional<ReaderMessage> answerMessage;
    std::vector<unsigned char> chunk(kReceiveChunk);
    const auto deadline = std::chrono::steady_clock::now() + limits.maxReaderTime;
    const auto garbage = [](const std::string& what) {
        return ImportError("the file's reader answered with something that is no scene (" + what + ")");
    };

    // Both must be over: a child may end with its answer still unread in the socket, and the
    // socket may close before there is an exit status to read.
    while (!child.reaped || child.socket >= 0) {
        context.pollCancel();
        // Rounded up, so that 0.3 ms left counts as 1 and only a deadline really reached gives 0
        // or less.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            if (answerMessage)
                break; // answered, but slow to end: the answer stands
            throw ImportError("the file's reader took longer than " + seconds(limits.maxReaderTime));
        }
        pollfd fds[2];
        nfds_t count = 0;
        int socketSlot = -1, pidSlot = -1;
        if (child.socket >= 0) {
            socketSlot = int(count);
            // POLLOUT is asked for only with something to send; an idle socket is usually writable
            // and would make poll return at once, over and over.
            fds[count++] = {child.socket, short(POLLIN | (outgoing.empty() ? 0 : POLLOUT)), 0};
        }
        if (!child.reaped) {
            pidSlot = int(count);
            fds[count++] = {child.pidfd, POLLIN, 0};
        }
        const int ready = ::poll(fds, count, int(std::min<long long>(kCancelPollMs, left.count())));
        if (ready < 0 && errno != EINTR)
            throw ImportError(std::string("the file's reader cannot be watched: ") + std::strerror(errno));
        if (ready <= 0)
            continue;

        if (socketSlot >= 0 && (fds[socketSlot].revents & POLLOUT) && !outgoing.send(child.socket))
            outgoing = Outgoing(); // it stopped reading; its end says why
        if (socketSlot >= 0 && (fds[socketSlot].revents & (POLLIN | POLLHUP | POLLERR))) {
            // Reads until the socket is empty. An end of stream or a real error closes it, but the
            // bytes already fed are still cut into messages below.
            for (;;) {
                const ssize_t got = ::recv(child.socket, chunk.data(), chunk.size(), MSG_DONTWAIT);
                if (got > 0) {
                    incoming.feed({chunk.data(), std::size_t(got)});
                    continue;
                }
                if (got < 0 && errno == EINTR)
                    continue;
                if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                    child.closeSocket();
                break;
            }
            while (std::optional<ReaderMessage> message = incoming.next()) {
                if (answerMessage)
                    throw garbage("a message after its answer");
                switch (message->kind) {
                case ReaderMessageKind::Progress: {
                    float done = 0.0f;
                    if (message->payload.size() != sizeof done)
                        throw garbage("a progress message of " + std::to_string(message->payload.size()) +
                                      " bytes");
                    std::memcpy(&done, message->payload.data(), sizeof done);
                    // A NaN or an infinity is dropped, as clamp would let a NaN through; 1.2 is
                    // passed on as 1.
                    if (std::isfinite(done))
                        context.progress(std::clamp(done, 0.0f, 1.0f));
                    break;
                }
                case ReaderMessageKind::ResourceWanted: {
                    if (message->payload.empty() || message->payload.size() > 4096)
                        throw garbage("a file name of " + std::to_string(message->payload.size()) + " bytes");
                    const std::string reference(message->payload.begin(), message->payload.end());
                    std::string error;
                    // The confinement and the budget are the viewer's to keep.
                    std::vector<unsigned char> resource = context.readResource(reference, error);
                    // In a reply an empty error means the bytes are the file, so a file without
                    // bytes is reported as an error instead.
                    if (error.empty() && resource.empty())
                        error = reference + ": an empty file";
                    const std::vector<unsigned char> reply = encodeResourceReply(resource, error);
                    resource.clear();
                    std::vector<unsigned char> framed;
                    appendReaderMessage(framed, ReaderMessageKind::Resource, reply);
                    outgoing.add(std::move(framed));
                    break;
                }
                case ReaderMessageKind::Answer:
                    answerMessage = std::move(message);
                    break;
                default:
                    throw garbage("a message of the viewer's own kind");
                }
            }
            if (!incoming.fault().empty())
                throw garbage(incoming.fault());
            // With the answer in hand the loop waits only for the child to exit, and at the
            // deadline gives up on that; the destructor then kills it.
            if (answerMessage)
                child.closeSocket();
        }
        if (pidSlot >= 0 && (fds[pidSlot].revents & POLLIN)) {
            const pid_t waited = ::waitpid(child.pid, &child.status, WNOHANG);
            if (waited == child.pid)
                child.reaped = true;
            else if (waited < 0 && errno != EINTR)
                throw ImportError(std::string("the file's reader cannot be watched: ") +
                                  std::strerror(errno));
        }
    }

    if (!answerMessage) {
        if (!child.reaped)
            throw ImportError("the file's reader took longer than " + seconds(limits.maxReaderTime));
        throw ImportError(endOf(child, limits));
    }
    std::string fault;
    const std::optional<ReaderAnswer> answer = decodeReaderAnswer(answerMessage->payload, fault);
    if (!answer)
        throw garbage(fault);
    // Passed on before the error is looked at, so the warnings of a failed import are kept as
    // well.
    for (const std::string& warning : answer->warnings)
        context.warn(warning);
    if (!answer->error.empty())
        throw ImportError(answer->error);
    // answer->scene is a view into answerMessage's payload, which therefore has to live until the
    // decoding is done.
    std::optional<ImportedScene> scene = decodeImportedScene(answer->scene, limits, fault);
    if (!scene)
        throw garbage(fault);
    return std::move(*scene);
}

} // namespace all

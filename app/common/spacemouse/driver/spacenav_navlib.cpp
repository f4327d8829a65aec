// libTDxNavLib.so for Linux: our navigation C interface over spacenavd.
//
// The daemon's socket is SPNAV_SOCKET, else its standard path. We speak its
// protocol ourselves: the socket never blocks, the version request is sent
// without SIGPIPE, and the answer is awaited in NlDispatch with a deadline, so
// a daemon that stalls halfway through or hangs up costs the GUI thread
// nothing. The daemon's messages are decoded with our own bounds-checked
// reader. Nothing here runs on a thread of its own: the application watches
// the socket and calls NlDispatch on its GUI thread (also when the descriptor's
// timeout runs out), and every accessor call happens inside that.

#include "button_map.h"
#include "camera_motion.h"
#include "common/spacemouse/navlib_interface.h"
#include "spacenav_protocol.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <glm/mat4x4.hpp>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#define NAVLIB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Clock = std::chrono::steady_clock;

// After the daemon went away, it is looked for again this often.
constexpr std::chrono::milliseconds kReconnectInterval{3000};
// One dispatch reads at most this much, so that a flood cannot starve the GUI thread.
constexpr std::size_t kMaxBytesPerDispatch = 64 * 1024;
// How long a daemon may take to answer the version request; libspnav waits as
// long. One that says nothing by then is an old one that sends events only.
constexpr std::chrono::milliseconds kHandshakeTimeout{300};
constexpr char kDefaultSocketPath[] = "/var/run/spnav.sock";
// One fixed value is enough as there is at most one connection; it is not 0, which CNavigation3D
// keeps for "no connection".
constexpr NlHandle kHandle = 1;

// A non-blocking connection to the daemon's socket, with the version request
// sent; -1 when there is no daemon to talk to.
int connectToDaemon() {
    const char* named = std::getenv("SPNAV_SOCKET");
    const std::string path = named && *named ? named : kDefaultSocketPath;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // A UNIX socket connects at once or not at all (a full backlog says
    // EAGAIN): nothing to wait for.
    const std::uint32_t request = spacenav::kProtocolRequestTag | spacenav::kProtocolVersion;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::send(fd, &request, sizeof request, MSG_NOSIGNAL | MSG_DONTWAIT) != ssize_t(sizeof request)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Packs an errno value into the low 16 bits of a library result, so EINVAL, 22 on Linux, is ORed
// in as 0x16.
NlResult systemResult(int error) {
    return NL_E_SYSTEM_BASE | (static_cast<long>(error) & 0xFFFF);
}

// Belongs to the process, not to the connection: it can be set before NlCreate and stays in place
// after NlClose.
NlLogFunction logSink = nullptr;

void log(int level, const std::string& message) {
    if (logSink)
        logSink(level, message.c_str());
    else
        std::fprintf(stderr, "TDxNavLib: %s: %s\n", level == NL_LOG_WARNING ? "warning" : "info",
                     message.c_str());
}

struct Connection {
    const NlAccessor* accessors = nullptr;
    std::size_t accessorCount = 0;
    int socket = -1; // -1 while the daemon is away
    Clock::time_point nextAttempt{};
    // Until the daemon answered the version request (or its time ran out),
    // what it sent so far of the answer.
    bool handshaking = false;
    Clock::time_point handshakeDeadline{};
    std::vector<std::byte> answer;
    spacenav::MessageReader reader;
    bool warnedNonFinite = false;
    // The last "motion" flag told to the application, so that it is written on a change and not
    // for every event.
    bool inMotion = false;
    spacenav::ButtonMap buttons;
    std::vector<std::string> exportedCommands; // depth first, from the last "commands.tree"
    std::set<int> warnedButtons;

    const NlAccessor* find(const char* property) const {
        for (std::size_t i = 0; i < accessorCount; ++i)
            if (accessors[i].property && std::strcmp(accessors[i].property, property) == 0)
                return &accessors[i];
        return nullptr;
    }
    // The value is reset before the call, so nothing from an earlier read shows through. The
    // application's getters may fill it even when they report failure, so callers test both the
    // result and the type.
    NlResult read(const char* property, NlValue& value) const {
        const NlAccessor* accessor = find(property);
        if (!accessor || !accessor->get)
            return NL_E_FUNCTION_NOT_SUPPORTED;
        value = NlValue{};
        return accessor->get(accessor->param, property, &value);
    }
    NlResult write(const char* property, const NlValue& value) const {
        const NlAccessor* accessor = find(property);
        if (!accessor || !accessor->set)
            return NL_E_FUNCTION_NOT_SUPPORTED;
        return accessor->set(accessor->param, property, &value);
    }

    void writeFlag(const char* property, bool on) const {
        NlValue value{};
        value.type = NL_BOOL;
        value.boolean = on ? 1 : 0;
        write(property, value); // the application may not answer it, which is fine
    }
    void writeLong(const char* property, long number) const {
        NlValue value{};
        value.type = NL_LONG;
        value.integer = number;
        write(property, value);
    }

    // Picks the point to turn about, from the most to the least specific source: the application's
    // pivot, the centre of the model's box, the point looked at. A box from (0, 0, 0) to (4, 2, 6)
    // gives (2, 1, 3).
    glm::dvec3 pivot(const glm::dmat4& camera) const {
        NlValue value;
        if (read("pivot.position", value) == NL_OK && value.type == NL_POINT)
            return {value.point[0], value.point[1], value.point[2]};
        if (read("model.extents", value) == NL_OK && value.type == NL_BOX)
            return {(value.box[0] + value.box[3]) / 2, (value.box[1] + value.box[4]) / 2,
                    (value.box[2] + value.box[5]) / 2};
        if (read("hit.lookat", value) == NL_OK && value.type == NL_POINT)
            return {value.point[0], value.point[1], value.point[2]};
        // The third column points back towards the viewer, so subtracting it gives the point one
        // unit in front of the eye.
        return glm::dvec3(camera[3]) - glm::dvec3(camera[2]);
    }

    void move(const spacenav::ViewMotion& motion) {
        if (motion.isZero()) {
            if (inMotion)
                writeFlag("motion", false);
            inMotion = false;
            return;
        }
        if (!inMotion)
            writeFlag("motion", true);
        inMotion = true;

        writeLong("transaction", 1);
        NlValue value;
        if (read("view.affine", value) == NL_OK && value.type == NL_MATRIX) {
            glm::dmat4 camera;
            std::memcpy(&camera[0][0], value.matrix, sizeof value.matrix);
            const glm::dmat4 moved = spacenav::moveCamera(camera, pivot(camera), motion);
            // Motion at the axes' limits over a long flight, or a view the
            // application gave us, may run out of range: such a view is not
            // written, and said once.
            if (!spacenav::isFinite(moved)) {
                if (!warnedNonFinite)
                    log(NL_LOG_WARNING, "The SpaceMouse moved the view out of range; the move is dropped.");
                warnedNonFinite = true;
                writeLong("transaction", 0);
                return;
            }
            NlValue written{};
            written.type = NL_MATRIX;
            std::memcpy(written.matrix, &moved[0][0], sizeof written.matrix);
            write("view.affine", written);
        }
        writeLong("transaction", 0);
    }

    void press(int button) {
        const std::optional<std::string> command =
            spacenav::commandForButton(buttons, button, exportedCommands);
        if (!command)
            return;
        if (std::find(exportedCommands.begin(), exportedCommands.end(), *command) == exportedCommands.end()) {
            // insert reports true only the first time, so holding on to a wrongly mapped button
            // does not fill the log. The set lasts as long as the Connection, across reconnects
            // too.
            if (warnedButtons.insert(button).second)
                log(NL_LOG_WARNING,
                    "SpaceMouse button " + std::to_string(button) + " is mapped to \"" + *command +
                        "\", which is not a command of this program; the button does nothing.");
            return;
        }
        NlValue value{};
        value.type = NL_STRING;
        // Borrows the characters of `command`, which lives until the write has returned.
        value.string = {command->data(), command->size()};
        write("commands.activeCommand", value);
    }

    // For motion, motion, press, motion this calls move with the sum of the first two, then press,
    // then move with the last. A release also ends a run of motion, though it triggers nothing
    // itself.
    void handle(const std::vector<spacenav::Event>& events) {
        // Motion that arrived together is applied as one step; a button keeps its place in between.
        spacenav::ViewMotion pending;
        // Kept apart from the sum, because a lone event of zero motion must still reach move to
        // end the motion there.
        bool anyMotion = false;
        for (const spacenav::Event& event : events) {
            if (event.kind == spacenav::EventKind::Motion) {
                pending += spacenav::toViewMotion(event.axes);
                anyMotion = true;
                continue;
            }
            if (anyMotion)
                move(pending);
            pending = {};
            anyMotion = false;
            if (event.kind == spacenav::EventKind::Press)
                press(event.button);
        }
        if (anyMotion)
            move(pending);
    }

    void disconnect(const char* why) {
        log(NL_LOG_WARNING, std::string("The connection to spacenavd ended (") + why +
                                "); SpaceMouse input pauses until the daemon is back.");
        if (inMotion)
            writeFlag("motion", false);
        inMotion = false;
        closeSocket();
        nextAttempt = Clock::now() + kReconnectInterval;
    }

    void closeSocket() {
        if (socket >= 0)
            ::close(socket);
        socket = -1;
        handshaking = false;
        answer.clear();
        reader.clear();
    }

    // Starts a connection: true when the daemon's socket took it.
    bool open() {
        socket = connectToDaemon();
        if (socket < 0)
            return false;
        handshaking = true;
        handshakeDeadline = Clock::now() + kHandshakeTimeout;
        answer.clear();
        reader.clear();
        return true;
    }

    void reconnect() {
        if (Clock::now() < nextAttempt)
            return;
        if (!open()) {
            nextAttempt = Clock::now() + kReconnectInterval;
            return;
        }
        log(NL_LOG_INFO, "Connected to spacenavd again.");
    }

    // The bytes of the daemon's answer; what follows it are events. Returns
    // the bytes left over for the event reader.
    std::span<const std::byte> takeAnswer(std::span<const std::byte> bytes) {
        const std::size_t wanted = spacenav::kProtocolWordSize - answer.size();
        const std::size_t taken = std::min(wanted, bytes.size());
        answer.insert(answer.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
        if (answer.size() < spacenav::kProtocolWordSize)
            return {};
        handshaking = false;
        std::uint32_t word = 0;
        std::memcpy(&word, answer.data(), sizeof word);
        if ((word & spacenav::kProtocolRequestMask) == spacenav::kProtocolRequestTag)
            return bytes.subspan(taken);
        // No answer but an event: an old daemon, whose stream starts here.
        reader.append(answer);
        return bytes.subspan(taken);
    }

    // The answer's time ran out: a silent daemon is an old one; one that
    // stopped halfway through its answer is not to be trusted with a stream.
    void handshakeTimedOut() {
        if (!handshaking || Clock::now() < handshakeDeadline)
            return;
        if (answer.empty())
            handshaking = false;
        else
            disconnect("the daemon did not finish its answer");
    }

    void readSocket() {
        std::byte buffer[4096];
        std::size_t total = 0;
        while (total < kMaxBytesPerDispatch) {
            const ssize_t received = recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
            if (received > 0) {
                total += static_cast<std::size_t>(received);
                std::span<const std::byte> bytes(buffer, static_cast<std::size_t>(received));
                if (handshaking)
                    bytes = takeAnswer(bytes);
                handle(reader.append(bytes));
                if (socket < 0) // an accessor closed us
                    return;
                continue;
            }
            if (received == 0) {
                disconnect("the daemon closed it");
                return;
            }
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                disconnect(std::strerror(errno));
            else
                handshakeTimedOut();
            return;
        }
    }
};

Connection* connection = nullptr;

// Gathers command ids in the order of the tree, parents before children. The order matters: the
// first id is what button 0 runs when the user has not mapped it.
void collectCommands(const NlCommandNode& node, std::vector<std::string>& ids, int depth) {
    // A tree deeper than any menu is not followed further.
    if (depth > 16)
        return;
    // The id is copied, since the nodes are borrowed from the caller only for the duration of the
    // write.
    if (node.type == NL_NODE_COMMAND && node.id)
        ids.emplace_back(node.id);
    for (std::size_t i = 0; node.children && i < node.childCount; ++i)
        collectCommands(node.children[i], ids, depth + 1);
}

// Runs once per NlCreate, so an edited file takes effect with the next one and not on a reconnect.
// A missing file is no problem worth a message: the empty map leaves button 0 with its default
// command.
spacenav::ButtonMap loadButtonMap() {
    const std::string path = spacenav::buttonMapPath();
    std::ifstream file(path);
    if (path.empty() || !file)
        return {};
    std::ostringstream text;
    text << file.rdbuf();
    spacenav::ButtonMap map = spacenav::parseButtonMap(text.str());
    for (const std::string& problem : map.problems)
        log(NL_LOG_WARNING, path + ": " + problem + "; the line is ignored.");
    return map;
}

} // namespace

NAVLIB_EXPORT NlResult NlCreate(NlHandle* handle, const char*, const NlAccessor* accessors,
                                size_t accessorCount, uint32_t) {
    if (!handle || (!accessors && accessorCount > 0))
        return systemResult(EINVAL);
    // One connection per process, as the daemon's own library has it.
    if (connection)
        return systemResult(EBUSY);
    auto created = std::make_unique<Connection>();
    if (!created->open())
        return systemResult(ECONNREFUSED);
    connection = created.release();
    connection->accessors = accessors;
    connection->accessorCount = accessorCount;
    connection->buttons = loadButtonMap();
    *handle = kHandle;
    return NL_OK;
}

NAVLIB_EXPORT NlResult NlClose(NlHandle handle) {
    if (handle != kHandle || !connection)
        return systemResult(EBADF);
    connection->closeSocket();
    delete connection;
    connection = nullptr;
    return NL_OK;
}

// The library holds no properties of its own to read, so a valid handle gets "no data" for every
// name.
NAVLIB_EXPORT NlResult NlReadValue(NlHandle handle, const char*, NlValue*) {
    if (handle != kHandle || !connection)
        return systemResult(EBADF);
    return NL_E_NO_DATA_AVAILABLE;
}

// Only the command tree is kept. Other properties are answered with NL_OK too, because
// CNavigation3D::write throws on any other result.
NAVLIB_EXPORT NlResult NlWriteValue(NlHandle handle, const char* property, const NlValue* value) {
    if (handle != kHandle || !connection)
        return systemResult(EBADF);
    if (!property || !value)
        return systemResult(EINVAL);
    if (std::strcmp(property, "commands.tree") == 0 && value->type == NL_COMMAND_TREE) {
        // A new tree replaces the old one entirely, and a null tree leaves no commands.
        connection->exportedCommands.clear();
        if (value->tree)
            collectCommands(*value->tree, connection->exportedCommands, 0);
    }
    // The active set and images have no use without the 3Dconnexion panel; they are accepted.
    return NL_OK;
}

NAVLIB_EXPORT NlResult NlGetType(const char*, NlType* type) {
    if (type)
        *type = NL_VOID;
    return NL_E_FUNCTION_NOT_SUPPORTED;
}

NAVLIB_EXPORT NlResult NlGetDescriptor(NlHandle handle, NlDescriptor* descriptor) {
    if (handle != kHandle || !connection)
        return systemResult(EBADF);
    if (!descriptor)
        return systemResult(EINVAL);
    descriptor->descriptor = connection->socket;
    descriptor->timeoutMs = -1;
    // Called back when the daemon should be looked for again, or when its
    // answer to the version request is due.
    const bool waiting = connection->socket < 0 || connection->handshaking;
    if (waiting) {
        const Clock::time_point due =
            connection->socket < 0 ? connection->nextAttempt : connection->handshakeDeadline;
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
        descriptor->timeoutMs = static_cast<int32_t>(std::max<long long>(wait.count(), 0));
    }
    return NL_OK;
}

// Does one piece of work, either a reconnect attempt or a read. Both can change the socket, so a
// descriptor obtained earlier may no longer be valid afterwards.
NAVLIB_EXPORT NlResult NlDispatch(NlHandle handle) {
    if (handle != kHandle || !connection)
        return systemResult(EBADF);
    if (connection->socket < 0)
        connection->reconnect();
    else
        connection->readSocket();
    return NL_OK;
}

// Null brings back the output on stderr.
NAVLIB_EXPORT NlResult NlSetLog(NlLogFunction function) {
    logSink = function;
    return NL_OK;
}

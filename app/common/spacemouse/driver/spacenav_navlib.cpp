// libTDxNavLib.so for Linux: our navigation C interface over spacenavd.
//
// The connection is opened with libspnav, which finds the daemon's socket
// (SPNAV_SOCKET, else its standard path) and agrees on the protocol. From then
// on the library reads the socket itself and decodes the daemon's messages
// with its own bounds-checked reader. Nothing here runs on a thread of its
// own: the application watches the socket and calls NlDispatch on its GUI
// thread, and every accessor call happens inside that.

#include "button_map.h"
#include "camera_motion.h"
#include "common/spacemouse/navlib_interface.h"
#include "spacenav_protocol.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <glm/mat4x4.hpp>
#include <set>
#include <spnav.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <vector>

#define NAVLIB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Clock = std::chrono::steady_clock;

// After the daemon went away, it is looked for again this often.
constexpr std::chrono::milliseconds kReconnectInterval{3000};
// One dispatch reads at most this much, so that a flood cannot starve the GUI thread.
constexpr std::size_t kMaxBytesPerDispatch = 64 * 1024;
// One fixed value is enough as there is at most one connection; it is not 0, which CNavigation3D
// keeps for "no connection".
constexpr NlHandle kHandle = 1;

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

// All state of the one open connection. The accessor table is borrowed from the caller of NlCreate
// and is used until NlClose, so the caller must keep it, and whatever its `param` pointers refer
// to, alive and in place that long.
struct Connection {
    const NlAccessor* accessors = nullptr;
    std::size_t accessorCount = 0;
    int socket = -1; // libspnav's descriptor; -1 while the daemon is away
    // Read only while `socket` is -1.
    Clock::time_point nextAttempt{};
    spacenav::MessageReader reader;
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

    // Applies one step of motion to the application's camera. A zero step means the cap is at
    // rest: it ends a running motion and leaves the camera alone. The first step that is not zero
    // announces the motion before the camera changes.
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

        // Brackets the camera change. The closing 0 is written even if the view could not be read,
        // so a transaction is not left open.
        writeLong("transaction", 1);
        NlValue value;
        if (read("view.affine", value) == NL_OK && value.type == NL_MATRIX) {
            glm::dmat4 camera;
            // glm stores a matrix column by column, and the sixteen numbers are taken and handed
            // back in that order.
            std::memcpy(&camera[0][0], value.matrix, sizeof value.matrix);
            const glm::dmat4 moved = spacenav::moveCamera(camera, pivot(camera), motion);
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

    // Leaves the object ready for reconnect. The daemon can no longer send the zero event that
    // ends a motion, so the application is told here. The reader is emptied because half a message
    // from the old connection would shift every message of the next one.
    void disconnect(const char* why) {
        log(NL_LOG_WARNING, std::string("The connection to spacenavd ended (") + why +
                                "); SpaceMouse input pauses until the daemon is back.");
        if (inMotion)
            writeFlag("motion", false);
        inMotion = false;
        spnav_close();
        socket = -1;
        reader.clear();
        nextAttempt = Clock::now() + kReconnectInterval;
    }

    // Does nothing before `nextAttempt`, so an early dispatch is harmless. A failed attempt puts
    // the next one off by another kReconnectInterval. The button map and exported commands are
    // kept, so the application need not send its tree again.
    void reconnect() {
        if (Clock::now() < nextAttempt)
            return;
        if (spnav_open() == -1 || spnav_fd() < 0) {
            spnav_close();
            nextAttempt = Clock::now() + kReconnectInterval;
            return;
        }
        socket = spnav_fd();
        log(NL_LOG_INFO, "Connected to spacenavd again.");
    }

    // Drains the socket in chunks of up to 4096 bytes, 128 messages, until it is empty or the
    // limit is reached; with full chunks that is 16 reads. What is left stays in the socket for a
    // later dispatch. A message split between two chunks is put together by `reader`.
    void readSocket() {
        std::byte buffer[4096];
        std::size_t total = 0;
        while (total < kMaxBytesPerDispatch) {
            // MSG_DONTWAIT keeps the GUI thread from blocking here once the socket is empty.
            const ssize_t received = recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
            if (received > 0) {
                total += static_cast<std::size_t>(received);
                handle(reader.append({buffer, static_cast<std::size_t>(received)}));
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
            // EAGAIN only says that everything has been read, the usual way out of this loop;
            // other errors end the connection.
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                disconnect(std::strerror(errno));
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

// Opens the one connection; the profile name and the options are not used. On failure `*handle` is
// left as it was. A daemon that is absent now is an error for the caller, while one that goes away
// later is looked for again by NlDispatch.
NAVLIB_EXPORT NlResult NlCreate(NlHandle* handle, const char*, const NlAccessor* accessors,
                                size_t accessorCount, uint32_t) {
    if (!handle || (!accessors && accessorCount > 0))
        return systemResult(EINVAL);
    // libspnav keeps one connection per process.
    if (connection)
        return systemResult(EBUSY);
    if (spnav_open() == -1 || spnav_fd() < 0) {
        spnav_close();
        return systemResult(ECONNREFUSED);
    }
    connection = new Connection;
    connection->accessors = accessors;
    connection->accessorCount = accessorCount;
    connection->socket = spnav_fd();
    connection->buttons = loadButtonMap();
    *handle = kHandle;
    return NL_OK;
}

NAVLIB_EXPORT NlResult NlClose(NlHandle handle) {
    if (handle != kHandle || !connection)
        return systemResult(EBADF);
    // With -1 here, disconnect has already called spnav_close.
    if (connection->socket >= 0)
        spnav_close();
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

// Tells the application what to wait for before it calls NlDispatch: the socket while connected,
// with -1 as timeout, or a time while the daemon is away.
NAVLIB_EXPORT NlResult NlGetDescriptor(NlHandle handle, NlDescriptor* descriptor) {
    if (handle != kHandle || !connection)
        return systemResult(EBADF);
    if (!descriptor)
        return systemResult(EINVAL);
    descriptor->descriptor = connection->socket;
    descriptor->timeoutMs = -1;
    if (connection->socket < 0) {
        // Rounded up, so that 1200.4 ms becomes 1201 and the timer does not fire just before
        // `nextAttempt`; a moment already past gives 0.
        const auto wait =
            std::chrono::ceil<std::chrono::milliseconds>(connection->nextAttempt - Clock::now());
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

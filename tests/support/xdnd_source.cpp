/*
 * Plays the source side of an XDND drag of one file, on a thread and an X connection of its own,
 * so that the caller can go on running its event loop meanwhile. The thread announces the drag,
 * then serves the target's requests for the data until the target refuses, reports the drop
 * finished, or time runs out. It shares two atomics with the owner: `stop` goes in, `outcome`
 * comes out.
 */
#include "support/xdnd_source.h"

#include "support/x_atom.h"

#include <QUrl>
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <xcb/xcb.h>

namespace testing_support {

namespace {

constexpr uint32_t kXdndVersion = 5;

} // namespace

// The thread holds a bare pointer to this, so it must outlive the thread; the destructor joins
// before it is freed.
struct XdndSource::State {
    std::atomic<Outcome> outcome{Outcome::Running};
    std::atomic<bool> stop{false};
    std::thread thread;
};

XdndSource::XdndSource(unsigned long targetWindow, QPoint rootPosition, const QString& filePath,
                       int timeoutMs)
    : m_state(std::make_unique<State>()) {
    const std::string uriList = QUrl::fromLocalFile(filePath).toEncoded().toStdString() + "\r\n";
    // The other captures are copies, because the constructor returns while the thread still runs.
    m_state->thread = std::thread([state = m_state.get(), target = xcb_window_t(targetWindow), rootPosition,
                                   uriList, timeoutMs] {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        // xcb_connect() returns an object even when it fails, which still has to be released with
        // xcb_disconnect().
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            state->outcome = Outcome::Failed;
            return;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const xcb_window_t source = xcb_generate_id(connection);
        // Never mapped: the window only gives the drag an identity, as owner of the selection and
        // as the address for the target's replies. Those reach its creator without an event mask.
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, source, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t selection = atom(connection, "XdndSelection");
        const xcb_atom_t enter = atom(connection, "XdndEnter");
        const xcb_atom_t position = atom(connection, "XdndPosition");
        const xcb_atom_t status = atom(connection, "XdndStatus");
        const xcb_atom_t drop = atom(connection, "XdndDrop");
        const xcb_atom_t leave = atom(connection, "XdndLeave");
        const xcb_atom_t finished = atom(connection, "XdndFinished");
        const xcb_atom_t copy = atom(connection, "XdndActionCopy");
        const xcb_atom_t uriListType = atom(connection, "text/uri-list");
        const xcb_atom_t targets = atom(connection, "TARGETS");
        // Ownership comes before the first message, since the target may ask for the selection as
        // soon as it hears of the drag.
        xcb_set_selection_owner(connection, source, selection, XCB_CURRENT_TIME);

        const auto send = [&](xcb_atom_t type, uint32_t d1, uint32_t d2, uint32_t d3, uint32_t d4) {
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = target;
            message.type = type;
            message.data.data32[0] = source;
            message.data.data32[1] = d1;
            message.data.data32[2] = d2;
            message.data.data32[3] = d3;
            message.data.data32[4] = d4;
            xcb_send_event(connection, 0, target, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&message));
            // xcb buffers requests and polling for events does not send them, so without the flush
            // the target would hear nothing while the loop waits.
            xcb_flush(connection);
        };
        // The data, whenever the target asks for it (already while the drag
        // hovers: it looks at the file's name to decide whether to take it).
        const auto answer = [&](const xcb_selection_request_event_t& request) {
            xcb_selection_notify_event_t notify{};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = request.time;
            notify.requestor = request.requestor;
            notify.selection = request.selection;
            notify.target = request.target;
            // A property of none tells the requestor that the conversion was refused; it stays so
            // for types other than the two below.
            notify.property = XCB_ATOM_NONE;
            if (request.target == uriListType) {
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                    uriListType, 8, uint32_t(uriList.size()), uriList.data());
                notify.property = request.property;
            } else if (request.target == targets) {
                const xcb_atom_t offered[] = {targets, uriListType};
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                    XCB_ATOM_ATOM, 32, 2, offered);
                notify.property = request.property;
            }
            xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&notify));
            xcb_flush(connection);
        };

        // The version sits in the top byte (5 gives 0x05000000). Bit 0 is clear, which says that
        // the up to three types in the message are the whole list.
        send(enter, kXdndVersion << 24, uriListType, XCB_ATOM_NONE, XCB_ATOM_NONE);
        // x goes in the upper 16 bits and y in the lower: (100, 50) becomes 0x00640032. The mask
        // keeps the sign bits of a negative y out of x's half.
        send(position, 0, (uint32_t(rootPosition.x()) << 16) | uint32_t(rootPosition.y() & 0xffff),
             XCB_CURRENT_TIME, copy);

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        bool dropped = false;
        // Stays Failed when the loop ends by `stop`, the deadline or a lost connection.
        Outcome outcome = Outcome::Failed;
        while (!state->stop && std::chrono::steady_clock::now() < deadline) {
            xcb_generic_event_t* event = xcb_poll_for_event(connection);
            if (!event) {
                if (xcb_connection_has_error(connection))
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            // The top bit marks events made by SendEvent, as a target's client messages are: 161
            // becomes 33, XCB_CLIENT_MESSAGE.
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST) {
                answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
            } else if (type == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                // Once the drop is sent, further status messages are passed over, so it is not
                // sent twice.
                if (message->type == status && !dropped) {
                    // Bit 0 says whether the target would take the drop here. The first refusal
                    // ends the drag, as no other position is tried.
                    if ((message->data.data32[1] & 1u) == 0) {
                        send(leave, 0, 0, 0, 0);
                        outcome = Outcome::Refused;
                        std::free(event);
                        break;
                    }
                    // The loop goes on after this, because the target may fetch the data only now
                    // and reports the end with XdndFinished.
                    send(drop, 0, XCB_CURRENT_TIME, 0, 0);
                    dropped = true;
                } else if (message->type == finished) {
                    outcome = Outcome::Dropped;
                    std::free(event);
                    break;
                }
            }
            std::free(event);
        }
        xcb_destroy_window(connection, source);
        xcb_flush(connection);
        xcb_disconnect(connection);
        // Stored last, so whoever sees something other than Running knows that the thread is done
        // with the X server.
        state->outcome = outcome;
    });
}

XdndSource::~XdndSource() {
    // The loop looks at `stop` on each pass and sleeps 5 ms when idle, so the join need not wait
    // for the full timeout.
    m_state->stop = true;
    if (m_state->thread.joinable())
        m_state->thread.join();
}

XdndSource::Outcome XdndSource::outcome() const {
    return m_state->outcome.load();
}

} // namespace testing_support

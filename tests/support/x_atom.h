#pragma once

// An X atom by its name, for the test helpers that speak to the X server
// themselves (the drag source, the window closer).

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace testing_support {

// XCB_ATOM_NONE when the server gives no answer.
inline xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

} // namespace testing_support

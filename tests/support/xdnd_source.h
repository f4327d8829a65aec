#pragma once

// A drag source on its own connection to the X server, speaking the XDND
// protocol as a file manager does: it offers one file as text/uri-list and
// drops it at a point of another client's window. The target application sees
// a real drag and drop from the window system.

#include <QPoint>
#include <QString>
#include <memory>

namespace testing_support {

class XdndSource {
public:
    enum class Outcome {
        Running,
        // The target refused the drag: no drop was made.
        Refused,
        // The target took the drop and said it is finished.
        Dropped,
        // The target did not answer in time, or the X server could not be reached.
        Failed,
    };

    // Offers `filePath` and starts the drag over `targetWindow` (the X window
    // of a top-level window) at `rootPosition` (screen coordinates). The
    // protocol runs on a thread of its own, so that the target may wait for
    // the data inside its own event handling; keep the target's event loop
    // running until outcome() is no longer Running.
    XdndSource(unsigned long targetWindow, QPoint rootPosition, const QString& filePath,
               int timeoutMs = 20000);
    ~XdndSource();

    XdndSource(const XdndSource&) = delete;
    XdndSource& operator=(const XdndSource&) = delete;

    Outcome outcome() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace testing_support

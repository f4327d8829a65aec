#include "common/spacemouse/navlib_pump.h"

#include "common/spacemouse/navlib_binding.h"
#include "common/spacemouse_logging.h"

#include <QSocketNotifier>

namespace TDx::SpaceMouse::Navigation3D {

NavlibPump::NavlibPump(NlHandle handle)
    : handle(handle) {
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [this] { dispatch(); });
    NlDescriptor wanted{-1, -1};
    active = navlib::NlGetDescriptor(handle, &wanted) == NL_OK;
    if (active)
        watch();
}

NavlibPump::~NavlibPump() = default;

void NavlibPump::dispatch() {
    // An accessor may open a modal dialog, whose event loop must not call back into the library.
    if (dispatching)
        return;
    dispatching = true;
    if (notifier)
        notifier->setEnabled(false);
    navlib::NlDispatch(handle);
    dispatching = false;
    watch();
}

void NavlibPump::watch() {
    NlDescriptor wanted{-1, -1};
    if (navlib::NlGetDescriptor(handle, &wanted) != NL_OK)
        wanted = {-1, -1};
    // The library may have closed its descriptor in the dispatch just made; a
    // notifier on a stale one would report a descriptor that is not ours.
    if (wanted.descriptor != descriptor || !notifier) {
        notifier.reset();
        descriptor = wanted.descriptor;
        if (descriptor >= 0) {
            notifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
            QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { dispatch(); });
        }
    } else {
        notifier->setEnabled(true);
    }
    if (wanted.timeoutMs >= 0)
        timer.start(wanted.timeoutMs);
    else
        timer.stop();
}

void forwardLibraryLog(int level, const char* message) {
    if (!message)
        return;
    if (level == NL_LOG_WARNING)
        qCWarning(lcSpaceMouse).noquote() << message;
    else
        qCInfo(lcSpaceMouse).noquote() << message;
}

} // namespace TDx::SpaceMouse::Navigation3D

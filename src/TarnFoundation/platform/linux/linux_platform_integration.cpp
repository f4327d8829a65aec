/*
 * Supplies the application with its poll-based event loop; each call makes a new one, owned by the
 * caller.
 */
#include "TarnFoundation/platform/linux/linux_platform_integration.h"

#include "TarnFoundation/platform/linux/linux_platform_event_loop.h"

namespace TarnFoundation {

std::unique_ptr<AbstractPlatformEventLoop> LinuxPlatformIntegration::createPlatformEventLoop() {
    return std::make_unique<LinuxPlatformEventLoop>();
}

} // namespace TarnFoundation

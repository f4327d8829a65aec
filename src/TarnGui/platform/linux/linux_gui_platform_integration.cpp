/*
 * Creates the Linux event loop for GUI programs, after the logger made under that loop's logger
 * name. The integration holds the logger; the caller owns the loop.
 */
#include "TarnGui/platform/linux/linux_gui_platform_integration.h"

#include "TarnFoundation/logging.h"
#include "TarnFoundation/platform/linux/linux_platform_event_loop.h"

#include <spdlog/spdlog.h>

namespace TarnGui {

std::unique_ptr<TarnFoundation::AbstractPlatformEventLoop>
LinuxGuiPlatformIntegration::createPlatformEventLoop() {
    m_logger = TarnFoundation::createLogger(TarnFoundation::LinuxPlatformEventLoop::kLoggerName,
                                            spdlog::level::info);
    return std::make_unique<TarnFoundation::LinuxPlatformEventLoop>();
}

} // namespace TarnGui

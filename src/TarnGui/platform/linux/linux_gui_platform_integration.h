/*
 * Declares the Linux integration for GUI programs, which hands out the event loop and shares
 * ownership of a logger.
 */
#pragma once

#include "TarnGui/platform/abstract_gui_platform_integration.h"

#include <memory>

namespace spdlog {
class logger;
}

namespace TarnGui {

class LinuxGuiPlatformIntegration : public AbstractGuiPlatformIntegration {
public:
    std::unique_ptr<TarnFoundation::AbstractPlatformEventLoop> createPlatformEventLoop() override;

private:
    std::shared_ptr<spdlog::logger> m_logger;
};

} // namespace TarnGui

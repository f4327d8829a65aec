/*
 * Starts a GUI application by handing its base class a platform integration.
 */
#include "TarnGui/gui_application.h"

#include "TarnGui/platform/linux/linux_gui_platform_integration.h"

namespace TarnGui {

namespace {

// Runs before the base is constructed, so CoreApplication receives a non-null integration even
// when the caller passed none.
std::unique_ptr<TarnFoundation::AbstractPlatformIntegration>
guiIntegration(std::unique_ptr<AbstractGuiPlatformIntegration> integration) {
    if (integration) {
        return integration;
    }
    return std::make_unique<LinuxGuiPlatformIntegration>();
}

} // namespace

GuiApplication::GuiApplication(std::unique_ptr<AbstractGuiPlatformIntegration> integration)
    : CoreApplication(guiIntegration(std::move(integration))) {}

GuiApplication::~GuiApplication() = default;

} // namespace TarnGui

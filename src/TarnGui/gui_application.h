#pragma once

#include "TarnFoundation/core_application.h"
#include "TarnGui/platform/abstract_gui_platform_integration.h"

#include <memory>

namespace TarnGui {

// The application object of a GUI program: a CoreApplication on the GUI
// platform integration.
class GuiApplication : public TarnFoundation::CoreApplication {
public:
    // Without an integration the platform's default GUI integration is used.
    explicit GuiApplication(std::unique_ptr<AbstractGuiPlatformIntegration> integration = nullptr);
    ~GuiApplication() override;
};

} // namespace TarnGui

#pragma once

#include "TarnFoundation/platform/abstract_platform_integration.h"

namespace TarnGui {

// The platform integration of GUI programs. Native windows would be created
// here; the system shows its 3D view in a Qt window and needs none.
class AbstractGuiPlatformIntegration : public TarnFoundation::AbstractPlatformIntegration {};

} // namespace TarnGui
